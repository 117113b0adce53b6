/*
 * Splits a script into steps and runs them in order on one rig: the first word picks a component
 * call or a check, the rest is its argument. Reports pile up over the whole script, so an expected
 * log lists everything since the rig was made, not just what the last step caused.
 */
#include "support/ComponentScript.h"

#include "support/TestMedia.h"

#include <QTest>

namespace testsupport {

namespace {

QSize sizeNamed(const QString &name) {
    return name == QLatin1String("video")  ? kVideo
           : name == QLatin1String("wide") ? kWidePixels
                                           : kBarOnly;
}

} // namespace

void ComponentScript::run(const QString &script) {
    // A trailing `;` adds no step, but a part holding only spaces is kept and fails as an unknown
    // step.
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &line : steps) {
        step(line.simplified());
        // A failed check only returns from step(), so the loop must ask before it goes on.
        if (QTest::currentTestFailed()) {
            qWarning("at step \"%s\"", qPrintable(line.simplified()));
            return;
        }
    }
}

void ComponentScript::step(const QString &line) {
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    MpvComponent &component = *m_rig.component;
    if (verb == QLatin1String("put")) {
        component.setFileName(rest == QLatin1String("-") ? QString() : media(rest));
    } else if (verb == QLatin1String("prepare")) {
        component.prepareFirstPicture();
    } else if (verb == QLatin1String("pause")) {
        component.pause();
    } else if (verb == QLatin1String("run")) {
        component.run();
    } else if (verb == QLatin1String("stop")) {
        component.stop();
    } else if (verb == QLatin1String("fullscreen")) {
        component.setFullScreenMode(true);
    } else if (verb == QLatin1String("exposed")) {
        QVERIFY(QTest::qWaitForWindowExposed(&m_rig.window));
    } else if (verb == QLatin1String("wait")) {
        QTest::qWait(rest.toInt());
    } else if (verb == QLatin1String("reports")) {
        // Polls for up to ten seconds while events are processed; the whole log must match, so
        // "0>2" no longer matches once it reads "0>2 2>0".
        QTRY_COMPARE_WITH_TIMEOUT(m_rig.log(), rest, 10000);
    } else if (verb == QLatin1String("now")) {
        QCOMPARE(m_rig.log(), rest);
    } else if (verb == QLatin1String("size")) {
        // Counted from 0: "size 1 wide" checks the size at the second report.
        const qsizetype at = rest.section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY(at < m_rig.sizes.size());
        QCOMPARE(m_rig.sizes.at(at), sizeNamed(rest.section(QLatin1Char(' '), 1)));
    } else if (verb == QLatin1String("current")) {
        QCOMPARE(component.size(), sizeNamed(rest));
    } else if (verb == QLatin1String("message")) {
        QCOMPARE(m_rig.message() != nullptr, rest == QLatin1String("shown"));
    } else if (verb == QLatin1String("untitled")) {
        QCOMPARE(component.state().title(), QString());
    } else if (verb == QLatin1String("windowed")) {
        QVERIFY(!m_rig.window.isFullScreen());
    } else {
        QFAIL(qPrintable(QStringLiteral("no such step: ") + line));
    }
}

} // namespace testsupport
