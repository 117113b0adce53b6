#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWindow>

#include <functional>

class FullScreenOverlay;
class QWidget;

// Takes the player window full screen around the component and back. Full screen is a wish
// until something plays; however it is left (Esc, the window manager, the window hidden, the
// program), the wish ends with it and the next file plays in the window.
class FullScreenSwitch : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The component's size in the window, restored on the way back.
        std::function<QSize()> normalSize;
        // The component's children are to be placed again.
        std::function<void()> relayout;
    };

    // The component and the overlay outlive this object.
    FullScreenSwitch(QWidget &component, FullScreenOverlay &overlay, Hooks hooks);
    ~FullScreenSwitch() override;

    void setWanted(bool on);
    // Something plays: a wish becomes full screen, the window shown if it was hidden, so that
    // nothing plays unseen.
    void enterIfWanted();
    void leave();
    bool isOn() const { return m_on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopAwaitingMap();
    void windowSystemStateChanged();
    void stopWatchingHandle();
    void askAgain();
    void windowMovedOrResized();

    QWidget &m_component;
    FullScreenOverlay &m_overlay;
    Hooks m_hooks;
    bool m_wanted = false;
    bool m_on = false;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_awaitedMap; // a window just shown, asked full screen once mapped
    QPointer<QWindow> m_handle;     // the window system's side of m_window: its state as told
    // Until the window manager has said full screen once, a state without it is an answer read
    // before the request was applied, not the mode left: the request goes out again.
    bool m_granted = false;
    int m_asksLeft = 0;
    QPoint m_normalPos;
};
