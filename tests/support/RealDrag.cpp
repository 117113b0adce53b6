/*
 * Turns a drag into one xdotool command line and runs it while the event loop keeps turning, so a
 * target widget in this process can answer. dragWithPointer passes the words of dragSteps to
 * xdotool. dragFromOtherProgram wraps that in a child process that offers the URIs: its first
 * output line gives the point to press, its next one the verdict on the drop.
 */
#include "support/RealDrag.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Steps measured to start and end a drag every time: a press held still, small moves past the
// drag distance, moves to the target (the drag protocol reports the pointer on motion only), a
// wiggle there so the target's answer is in before the release.
QStringList dragSteps(QPoint from, QPoint to) {
    const auto point = [](QPoint p) {
        return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    QStringList steps{QStringLiteral("mousemove")};
    steps += point(from);
    steps += {QStringLiteral("sleep"), QStringLiteral("0.3"),   QStringLiteral("mousedown"),
              QStringLiteral("1"),     QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (int i = 1; i <= 5; ++i) {
        steps += QStringLiteral("mousemove");
        steps += point(from + QPoint(4 * i, 3 * i));
        steps += {QStringLiteral("sleep"), QStringLiteral("0.05")};
    }
    // Where the five small moves ended (4 * 5, 3 * 5), so the path goes on without a jump.
    const QPoint start = from + QPoint(20, 15);
    constexpr int moves = 12;
    for (int i = 1; i <= moves; ++i) {
        steps += QStringLiteral("mousemove");
        // Multiplied before dividing, so the last move lands exactly on `to`: from (120, 115) to
        // (360, 235) the first is (140, 125), the twelfth (360, 235).
        steps += point(start + (to - start) * i / moves);
        steps += {QStringLiteral("sleep"), QStringLiteral("0.05")};
    }
    for (const QPoint wiggle : {QPoint(3, 0), QPoint(0, 3), QPoint(0, 0)}) {
        steps += QStringLiteral("mousemove");
        steps += point(to + wiggle);
        steps += {QStringLiteral("sleep"), QStringLiteral("0.15")};
    }
    steps += {QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"),
              QStringLiteral("1")};
    return steps;
}

bool dragFromOtherProgram(const QByteArrayList &uris, QWidget *target, bool rawBytes) {
    QProcess source;
    QStringList args;
    if (rawBytes) {
        args.append(QStringLiteral("--raw-bytes"));
    }
    for (const QByteArray &uri : uris) {
        // Latin-1 gives each byte one character (0xE9 becomes U+00E9), so bytes that are not UTF-8
        // are not replaced here.
        args.append(QString::fromLatin1(uri));
    }
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(QStringLiteral(VARNOPI_BINARY_DIR "/tests/drag_source"), args);
    if (!source.waitForStarted() ||
        !QTest::qWaitFor([&source] { return source.canReadLine(); }, 10000)) {
        qWarning() << "the drag source did not come up";
        return false;
    }
    // A line such as "ready 300 200" makes (300, 200) the press point; another word or field count
    // ends the attempt before the pointer moves.
    const QList<QByteArray> ready = source.readLine().trimmed().split(' ');
    if (ready.size() != 3 || ready[0] != "ready") {
        return false;
    }
    const QPoint from(ready[1].toInt(), ready[2].toInt());
    const QPoint to = target->mapToGlobal(target->rect().center());

    const bool moved = dragWithPointer(from, to);
    // The target reads the data from the source after the drop: the source stays up meanwhile.
    const bool answered = QTest::qWaitFor([&source] { return source.canReadLine(); }, 10000);
    const bool dropped = answered && source.readLine().trimmed() == "dropped 1";
    QTest::qWait(200);
    source.terminate();
    source.waitForFinished();
    return moved && dropped;
}

bool xdotool(const QStringList &words) {
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), words);
    return pointer.waitForStarted() &&
           QTest::qWaitFor([&pointer] { return pointer.state() == QProcess::NotRunning; }, 20000) &&
           pointer.exitStatus() == QProcess::NormalExit && pointer.exitCode() == 0;
}

bool dragWithPointer(QPoint from, QPoint to) {
    return xdotool(dragSteps(from, to));
}

QByteArray managerUri(const QByteArray &path) {
    return "file://" + path.toPercentEncoding("/");
}

} // namespace testsupport
