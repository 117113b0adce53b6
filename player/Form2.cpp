#include "player/Form2.h"

#include "player/MediaComponent.h"
#include "player/PlaylistControl.h"
#include "player/TaskbarHint.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

Form2::Form2(PlaylistControl &playlist, const ComponentFactory &makeComponent)
    // A normal window with a close box only, kept out of the task bar by a hint: window managers
    // refuse full screen to tool windows.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
    , playlist_(playlist)
    , sequencer_(playlist) {
    // An empty title makes Qt show the program's name instead; a blank one keeps the bar empty.
    setWindowTitle(QStringLiteral(" "));
    ActiveMovie1_ = makeComponent(this);
    ActiveMovie1_->setObjectName(QStringLiteral("ActiveMovie1"));
    ActiveMovie1_->move(0, 0);
    setFixedSize(designClientSize);
    setFocusProxy(ActiveMovie1_);
    connect(ActiveMovie1_, &MediaComponent::StateChange, this, &Form2::ActiveMovie1_StateChange);
    connect(ActiveMovie1_, &MediaComponent::KeyPress, this, &Form2::ActiveMovie1_KeyPress);
}

void Form2::Rop_Data(std::int16_t RopCount) {
    sequencer_.Rop_Data(RopCount);
    offerUpcoming();
}

void Form2::ActiveMovie1_StateChange(std::int32_t oldState, std::int32_t newState) {
    fitToComponent();
    sequencer_.stateChange(oldState, newState);
    if (newState == MediaComponent::Running) {
        offerUpcoming(); // the keys are armed again, and the entry playing may be a new one
    }
}

void Form2::offerUpcoming() {
    // Only a hint: the sequencer still decides at the end, and the component plays what is put.
    const std::optional<std::int16_t> next = sequencer_.upcomingPosition();
    ActiveMovie1_->setUpcomingFileName(next ? playlist_.entryPath(*next) : QString());
}

void Form2::ActiveMovie1_KeyPress(std::int16_t KeyAscii) {
    sequencer_.keyPress(KeyAscii);
}

void Form2::fitToComponent() {
    // Full screen: the component already fills the window; a fixed size would undo it.
    if (isFullScreen()) {
        return;
    }
    // The window manager adds its own frame, so the client area takes the component's size.
    setFixedSize(ActiveMovie1_->size());
    keepOnScreen();
}

void Form2::keepOnScreen() {
    const QScreen *where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (where == nullptr || !isVisible()) {
        return;
    }
    const QRect available = where->availableGeometry();
    QRect frame = frameGeometry();
    if (available.contains(frame)) {
        return;
    }
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    move(frame.topLeft());
}

void Form2::showEvent(QShowEvent *event) {
    keepOutOfTaskbar(*this); // before the window is mapped, where the hint is read
    QWidget::showEvent(event);
    // Fitted while it was put away, it may have grown past the screen's edge where it stood.
    keepOnScreen();
}

void Form2::closeEvent(QCloseEvent *event) {
    // The close box only puts the window away: the window and the run state live on, and the
    // next playback shows it again.
    event->ignore();
    hide();
    ActiveMovie1_->pause();
}

void Form2::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isFullScreen()) {
        fitToComponent();
    }
}
