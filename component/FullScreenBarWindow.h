#pragma once

#include <QWidget>

// Carries the control bar over the picture in full screen. The picture is a native window, drawn
// over any widget of the window that holds it; a window of its own, stacked above the full-screen
// window, is what lets the bar lie over the picture without the picture giving up any room.
// It never takes the focus: keys stay with the component, and the few that reach it go there.
class FullScreenBarWindow : public QWidget {
    Q_OBJECT
public:
    // Owned by the component; made a transient of the component's window when shown.
    explicit FullScreenBarWindow(QWidget &component);

    // The bar moves in for full screen and back to the component after it.
    void hold(QWidget &bar);
    void giveBack(QWidget &bar);
    // Over the bottom edge of the component, where it is on the screen, as high as the bar.
    void placeOverBottomEdge();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void forward(QEvent *event);

    QWidget &m_component;
    QWidget *m_bar = nullptr; // while held
};
