#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a step once a window has painted itself for the first time, from the event loop right
// after that paint: what the person does not see yet waits until the window is up.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget &window, std::function<void()> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    std::function<void()> m_step;
};
