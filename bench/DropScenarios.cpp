#include "DropScenarios.h"

#include "LineProtocol.h"
#include "Measure.h"
#include "ScenarioSupport.h"

#include "app/Varnopi.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace bench {

// COUNT names dropped on the list as the desktop hands them over (text/uri-list), REPS times,
// each on a fresh playlist window: from the drop to the list painted and the event loop free.
int drop(int count, int reps) {
    QByteArray uris;
    for (int i = 0; i < count; ++i) {
        uris += "file:///srv/media/%E3%83%93%E3%83%87%E3%82%AA/clip" + QByteArray::number(i) +
                ".mp4\r\n";
    }
    for (int rep = 0; rep < reps; ++rep) {
        auto form1 = std::make_unique<Form1>(varnopi::engineComponentFactory());
        form1->setPlayerPreparation(varnopi::enginePreparation()); // as main() has it
        form1->show();
        if (!QTest::qWaitForWindowExposed(form1.get())) {
            say(Report::Error, {3});
        }
        QTest::qWait(300);

        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uris);
        QWidget *target = form1->List1->viewport();
        const QPointF at = target->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Entering and moving happen while the user still drags: not part of the wait.
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);

        const Ns took = untilPainted(*form1, [&] {
            QDropEvent event(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        });
        say(Report::Drop, {took, form1->List1->count()});
    }
    return 0;
}

// FOLDER dropped on the list as the desktop hands it over: from the drop until EXPECTED entries
// are listed and painted, and meanwhile the longest time the event loop did not answer (a timer
// due every 2 ms, late by that much at most).
int folder(const QString &folder, int expected) {
    Form1 form1(varnopi::engineComponentFactory());
    form1.setPlayerPreparation(varnopi::enginePreparation());
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1)) {
        say(Report::Error, {3});
    }
    QTest::qWait(300);

    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(folder).toEncoded() + "\r\n");
    QWidget *target = form1.List1->viewport();
    const QPoint at = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);

    Ns longest = 0;
    Ns lastTick = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &form1, [&] {
        const Ns tick = now();
        longest = std::max(longest, tick - lastTick);
        lastTick = tick;
    });
    QEventLoop loop;
    Ns start = 0;
    Ns listed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (form1.List1->count() >= expected) {
            form1.repaint(); // painted and flushed
            listed = now();
            loop.quit();
        }
    });
    QTimer::singleShot(0, &loop, [&] {
        start = now();
        lastTick = start;
        ticks.start(2);
        poll.start(5);
        QDropEvent event(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    say(Report::Folder, {listed > 0 ? listed - start : 0, form1.List1->count(), longest});
    return 0;
}

} // namespace bench
