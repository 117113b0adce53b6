#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

// The sound part of the control bar: a mute toggle and a small level slider. Like the rest of
// the bar it only tells what the user asked for; the component feeds back what the engine plays.
class VolumeControl : public QWidget {
    Q_OBJECT
public:
    explicit VolumeControl(QWidget *parent = nullptr);

    // What the engine plays at; changes nothing in the engine.
    void setLevel(int percent, bool muted);

Q_SIGNALS:
    void levelRequested(int percent);
    void muteRequested(bool muted);

private:
    QToolButton *m_mute = nullptr;
    QSlider *m_slider = nullptr;
    bool m_muted = false;
    bool m_settingLevel = false;
};
