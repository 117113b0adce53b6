/*
 * Reports to the driver over stdout, and times a paint with three zero timers chained inside a
 * local event loop.
 */
#include "ScenarioSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace bench {

void say(Report what, std::initializer_list<std::int64_t> values) {
    std::fputs(formatReport(what, values).c_str(), stdout);
    // Into a pipe stdout is fully buffered; without the flush the driver would see the report
    // late.
    std::fflush(stdout);
}

Ns untilPainted(QWidget &window, const std::function<void()> &action) {
    QEventLoop loop;
    Ns start = 0;
    Ns answered = 0;
    QTimer painted;
    painted.setSingleShot(true);
    QObject::connect(&painted, &QTimer::timeout, &loop, [&] {
        answered = now();
        loop.quit();
    });
    QTimer acted;
    acted.setSingleShot(true);
    QObject::connect(&acted, &QTimer::timeout, &loop, [&] {
        window.repaint(); // painted and flushed
        // Fires only when the loop turns again, so the time includes getting back to it.
        painted.start(0);
    });
    QTimer::singleShot(0, &loop, [&] {
        start = now();
        action();
        acted.start(0);
    });
    loop.exec();
    return answered - start;
}

} // namespace bench
