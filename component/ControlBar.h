#pragma once

#include <QWidget>

#include <cstdint>

class MediaMenu;
class MediaState;
class QLabel;
class QToolButton;
class SeekSlider;
class VolumeControl;

// The component's own transport bar. It only tells what the user asked for; it shows what the
// component's state says (position, duration, chapters, level, speed) and the pause state the
// component feeds it.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    // 420 twips at 15 twips per pixel.
    static constexpr int BarHeight = 28;

    explicit ControlBar(QWidget *parent = nullptr);

    // Shows what the state says from now on; the state outlives the bar.
    void follow(const MediaState &state);
    // Opens the menu of sound, subtitles and speed, as a click on its button does.
    void openMenu();

    void setPosition(double seconds);
    void setDuration(double seconds);
    void setPaused(bool paused);
    VolumeControl &volume() const { return *m_volume; }

Q_SIGNALS:
    void playPauseClicked();
    void stopClicked();
    void seekRequested(double seconds);
    void soundTrackChosen(std::int64_t id);
    void subtitleTrackChosen(std::int64_t id); // 0: none
    void speedChosen(double speed);

private:
    void connectSeekSlider();
    void updateTimeText();
    void requestSeek();

    QToolButton *m_playPause = nullptr;
    QToolButton *m_stop = nullptr;
    SeekSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    MediaMenu *m_menu = nullptr;
    VolumeControl *m_volume = nullptr;
    double m_position = 0.0;
    double m_duration = 0.0;
    bool m_settingPosition = false;
    int m_valueAtPress = 0;
};
