#include "player/Form2.h"

#include "component/MediaComponent.h"
#include "component/ScreenFit.h"
#include "platform/TaskbarHint.h"
#include "sequencing/PlaylistControl.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

Form2::Form2(PlaylistControl &playlist, const ComponentFactory &makeComponent)
    // A normal window with a close box only, kept out of the task bar by a hint: window managers
    // refuse full screen to tool windows.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
    , m_playlist(playlist)
    , m_sequencer(playlist) {
    // An empty title makes Qt show the program's name instead; a blank one keeps the bar empty.
    setWindowTitle(QStringLiteral(" "));
    m_ActiveMovie1 = makeComponent(this);
    m_ActiveMovie1->setObjectName(QStringLiteral("ActiveMovie1"));
    m_ActiveMovie1->move(0, 0);
    setFixedSize(designClientSize);
    setFocusProxy(m_ActiveMovie1);
    m_ActiveMovie1->installEventFilter(this);
    connect(m_ActiveMovie1, &MediaComponent::StateChange, this, &Form2::ActiveMovie1_StateChange);
    connect(m_ActiveMovie1, &MediaComponent::KeyPress, this, &Form2::ActiveMovie1_KeyPress);
    // A start asked for while nothing plays (the player's own play button or Space, the
    // desktop's Play) plays the selected entry as a double-click does: shown, named in the
    // status line, the list locked until its end.
    connect(m_ActiveMovie1, &MediaComponent::startRequested, this, [this] { m_playlist.Saisei(); });
}

void Form2::Rop_Data(std::int16_t RopCount) {
    m_sequencer.Rop_Data(RopCount);
    offerUpcoming();
}

void Form2::stop() {
    m_ActiveMovie1->stop();
    m_sequencer.stopped();
}

void Form2::entryRemoved(PlaylistControl::EntryId id, std::int16_t position, bool wasSelected) {
    m_sequencer.entryRemoved(id, position, wasSelected);
    offerUpcoming();
}

void Form2::modesChanged() {
    m_sequencer.modesChanged();
    offerUpcoming();
}

void Form2::ActiveMovie1_StateChange(std::int32_t oldState, std::int32_t newState) {
    fitToComponent();
    m_sequencer.stateChange(oldState, newState);
    if (newState == MediaComponent::Running) {
        offerUpcoming(); // the keys are armed again, and the entry playing may be a new one
    }
}

void Form2::offerUpcoming() {
    // Only a hint: the sequencer still decides at the end, and the component plays what is put.
    const std::optional<std::int16_t> next = m_sequencer.upcomingPosition();
    m_ActiveMovie1->setUpcomingFileName(next ? m_playlist.entryPath(*next) : MediaPath());
}

void Form2::ActiveMovie1_KeyPress(std::int16_t KeyAscii) {
    m_sequencer.keyPress(KeyAscii);
}

void Form2::fitToComponent() {
    // Full screen: the component already fills the window; a fixed size would undo it. Also while
    // the window manager has yet to apply it: it would take the fixed size as the screen's.
    if (isFullScreen() || m_ActiveMovie1->holdsFullScreen()) {
        return;
    }
    // The window manager adds its own frame, so the client area takes the component's size.
    setFixedSize(m_ActiveMovie1->size());
    keepOnScreen();
}

void Form2::keepOnScreen() {
    const QScreen *where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (where == nullptr || !isVisible()) {
        return;
    }
    const QRect frame = frameGeometry();
    const QPoint place = placeOnScreen(frame, geometry(), where->availableGeometry());
    if (place != frame.topLeft()) {
        move(place);
    }
}

void Form2::showEvent(QShowEvent *event) {
    keepOutOfTaskbar(*this); // before the window is mapped, where the hint is read
    QWidget::showEvent(event);
    // Fitted while it was put away, it may have grown past the screen's edge where it stood.
    keepOnScreen();
}

void Form2::closeEvent(QCloseEvent *event) {
    // The close box puts the window away (it lives on; the next playback shows it again) and
    // means the user stopped watching: nothing may go on playing, or advance, unseen.
    event->ignore();
    hide();
    m_playlist.stopRun();
}

bool Form2::eventFilter(QObject *watched, QEvent *event) {
    // Followed at once, not only at the next report: the component takes the video's size
    // before its first frame is drawn, and the window is then fitted while it is drawn. Not
    // while full screen has the window's size freed: the window fits again when it ends.
    // A resize held back until the first show (no old size) is not a change.
    if (watched == m_ActiveMovie1 && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().isValid() && minimumSize() == maximumSize()) {
        fitToComponent();
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isFullScreen()) {
        fitToComponent();
    }
}
