#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class VolumeControl;

// The component's own transport bar. It only tells what the user asked for; the component
// decides and feeds the bar the engine's position, duration and pause state.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    // 420 twips at 15 twips per pixel.
    static constexpr int BarHeight = 28;

    explicit ControlBar(QWidget *parent = nullptr);

    void setPosition(double seconds);
    void setDuration(double seconds);
    void setPaused(bool paused);
    VolumeControl &volume() const { return *m_volume; }

Q_SIGNALS:
    void playPauseClicked();
    void stopClicked();
    void seekRequested(double seconds);

private:
    void connectSeekSlider();
    void updateTimeText();
    void requestSeek();

    QToolButton *m_playPause = nullptr;
    QToolButton *m_stop = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    VolumeControl *m_volume = nullptr;
    double m_position = 0.0;
    double m_duration = 0.0;
    bool m_settingPosition = false;
    int m_valueAtPress = 0;
};
