#pragma once

#include <QToolButton>

#include <cstdint>

class MediaState;
class QMenu;

// The bar's one button for the viewer's choices within a file: the sound tracks, the subtitles
// (off, the film's own, the files beside it) and the speed. It shows the speed while that is
// not 1. Like the rest of the bar it only tells what the viewer asked for; the lists are read
// from the state each time the menu opens.
class MediaMenu : public QToolButton {
    Q_OBJECT
public:
    explicit MediaMenu(QWidget *parent = nullptr);

    // The state outlives the button.
    void follow(const MediaState &state);
    // The menu as it would open now (tests and the keyboard).
    QMenu &menu() const { return *m_menu; }

Q_SIGNALS:
    void soundTrackChosen(std::int64_t id);
    void subtitleTrackChosen(std::int64_t id); // 0: none
    void speedChosen(double speed);

private:
    void rebuild();
    void showSpeed(double speed);

    QMenu *m_menu = nullptr;
    const MediaState *m_state = nullptr;
};
