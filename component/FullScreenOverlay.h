#pragma once

#include <QObject>
#include <QTimer>

class FullScreenBarWindow;
class QLabel;
class QWidget;

// The component's face in full screen: the control bar comes up at the bottom edge when the mouse
// moves, and goes again with the cursor after a short rest; a sound-only file shows its name on a
// dark ground, with the bar kept up. The bar lies over the picture in a window of its own
// (FullScreenBarWindow): the picture keeps the whole screen whether the bar is up or not.
class FullScreenOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int restMs = 2000;

    // The bar is a child of the component; both outlive this object.
    FullScreenOverlay(QWidget &component, QWidget &bar);

    void setActive(bool fullScreen);
    // What plays has no picture: its name is shown instead. Empty: it has one.
    void setSoundOnlyName(const QString &name);
    bool showsName() const;
    // Places the name over the component's whole area and the bar over its bottom edge.
    void layout();
    // Brings the bar up for a while, as a mouse move does.
    void wake();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBar();
    void rest();

    QWidget &m_component;
    QWidget &m_bar;
    QLabel *m_name = nullptr;                   // a child of the component
    FullScreenBarWindow *m_barWindow = nullptr; // likewise
    QTimer m_restTimer;
    bool m_active = false;
};
