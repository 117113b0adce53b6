// A thousand clicks, double-clicks, drops, keys and button presses at random moments through
// the whole program in-process, with the real engine: every report arrives in an order that
// makes sense, and once it all stops the run is closed. Needs the X server and ffmpeg.
#include "support/MakeClip.h"
#include "support/RecordedProgram.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Program = testsupport::RecordedProgram;
using testsupport::media;

} // namespace

// Plays a seeded stream of random user actions against one in-process program, then checks that it
// comes to rest. Setup makes a tiny clip, which the test links under several names and drops
// together with sample files and a missing path. The action loop checks the list's selection after
// every step. Two waits for quiet follow, one after the loop and one after a final playback, and
// the verdicts rest on the reports the program object recorded.
class RandomUseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void randomUse();

private:
    QString tempPath(const QString &name) const { return m_temp.filePath(name); }

    // Lives as long as the test object and removes its contents on destruction, so the clip made
    // during setup is still there for the links to point at.
    QTemporaryDir m_temp;
    QString m_tiny; // two frames of video
};

// Qt Test runs this before the test itself and skips that test if a check here fails, so randomUse
// can rely on the clip existing.
void RandomUseTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    m_tiny = tempPath(QStringLiteral("tiny.mp4"));
    QVERIFY(testsupport::makeTinyClip(m_tiny));
}

// A thousand clicks, double-clicks, drops, keys and button presses at random moments.
void RandomUseTest::randomUse() {
    // The same seed gives the same stream of numbers, but the draw of a row also depends on how
    // long the list is at that moment. A value that is not a number reads as 0.
    const quint32 seed = qEnvironmentVariableIsSet("VARNOPI_SEED")
                             ? qEnvironmentVariableIntValue("VARNOPI_SEED")
                             : 20261213u;
    QRandomGenerator random(seed);
    const QString context = QStringLiteral("seed %1 (VARNOPI_SEED)").arg(seed);

    QTemporaryDir dir(tempPath(QStringLiteral("random-XXXXXX")));
    QVERIFY(dir.isValid());
    QStringList pool;
    for (int i = 0; i < 6; ++i) {
        const QString clip = dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        // Links give six distinct paths to one clip, so it is encoded only once.
        QVERIFY(QFile::link(m_tiny, clip));
        pool.append(clip);
    }
    pool << media("video-silent.mp4") << media("audio-44100.mp3") << media("text.txt")
         << dir.filePath(QStringLiteral("missing.mp4"));

    // Declared after dir, so it is destroyed first, while the files it may have open still exist.
    Program program;
    Form1 &form1 = program.form1;
    program.dropFiles(pool);
    form1.List1->setCurrentRow(0);
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    QStringList done; // the last actions, for the failure message
    // item() returns null for a row past the end, so row == count falls back to a point 5 pixels
    // above the bottom of the view.
    auto entryPoint = [&](int row) {
        const QListWidgetItem *item = form1.List1->item(row);
        return item != nullptr ? form1.List1->visualItemRect(item).center()
                               : QPoint(10, form1.List1->viewport()->height() - 5);
    };
    const QList<char> keys{'1', '2', '3', 'a', ' ', '0', '\r'};

    for (int step = 0; step < 1000; ++step) {
        const int count = form1.List1->count();
        const int row = static_cast<int>(random.bounded(count + 1)); // count: empty space
        QString action;
        // Ten equal chances: clicks and keys take two each, so about 200 of the 1000 steps are
        // clicks and 100 are double-clicks.
        switch (random.bounded(10)) {
        case 0:
        case 1:
            action = QStringLiteral("click %1").arg(row);
            QTest::mouseClick(form1.List1->viewport(), Qt::LeftButton, {}, entryPoint(row));
            break;
        case 2:
            action = QStringLiteral("double-click %1").arg(row);
            QTest::mouseDClick(form1.List1->viewport(), Qt::LeftButton, {}, entryPoint(row));
            break;
        case 3:
            // Bounds the list's growth: at 60 entries or more this step does nothing. Both paths
            // may be the same, so duplicate entries occur.
            if (count < 60) {
                action = QStringLiteral("drop");
                program.dropFiles(
                    {pool.at(random.bounded(pool.size())), pool.at(random.bounded(pool.size()))});
            }
            break;
        case 4:
        case 5: {
            const char key = keys.at(random.bounded(keys.size()));
            action = QStringLiteral("key %1").arg(int(key));
            QTest::keyClick(&program.component(), key);
            break;
        }
        case 6: {
            QPushButton *buttons[]{form1.Command1, form1.Command2, form1.Command3};
            QPushButton *button = buttons[random.bounded(3)];
            action = button->objectName();
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case 7: {
            const auto bar = program.component().findChildren<QToolButton *>();
            if (!bar.isEmpty() && program.component().isVisible()) {
                QToolButton *button = bar.at(random.bounded(bar.size()));
                action = QStringLiteral("bar %1").arg(button->toolTip());
                // The menu button's menu runs a loop of its own until it closes: dismissed at
                // once, as a viewer thinking better of it.
                QTimer::singleShot(0, button, [] {
                    if (QWidget *menu = QApplication::activePopupWidget()) {
                        menu->close();
                    }
                });
                QTest::mouseClick(button, Qt::LeftButton);
            }
            break;
        }
        case 8:
            // One chance in eight within one in ten, so roughly 12 closes in 1000 steps.
            if (random.bounded(8) == 0) {
                action = QStringLiteral("close player");
                form1.player().close();
            }
            break;
        default:
            break; // just wait
        }
        // Steps that did nothing leave action empty and stay out of the failure message, which
        // keeps the last 12 real actions.
        if (!action.isEmpty()) {
            done.append(action);
            if (done.size() > 12) {
                done.removeFirst();
            }
        }
        // Waits 0 to 24 ms with the event loop running, so engine reports land between, and
        // sometimes in the middle of, the actions.
        QTest::qWait(static_cast<int>(random.bounded(25)));

        const int selected = form1.List1->currentRow();
        // -1 is Qt's value for no current row and is allowed here.
        QVERIFY2(selected >= -1 && selected < form1.List1->count(),
                 qPrintable(QStringLiteral("%1, step %2: selection %3 of %4 after %5")
                                .arg(context)
                                .arg(step)
                                .arg(selected)
                                .arg(form1.List1->count())
                                .arg(done.join(QStringLiteral(", ")))));
    }

    // Hands off until the program is quiet: nothing may run on for ever.
    const auto settle = [&program] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && program.clock.elapsed() - program.lastReport < 2000) {
            QTest::qWait(100);
        }
    };
    const auto state = [&] {
        return QStringLiteral("%1: reports %2, label \"%3\", Command1 \"%4\", Command2 %5; "
                              "after %6")
            .arg(context, program.transitions.join(QLatin1Char(' ')), program.label(),
                 form1.Command1->text(),
                 form1.Command2->isEnabled() ? QStringLiteral("enabled")
                                             : QStringLiteral("disabled"),
                 done.join(QStringLiteral(", ")));
    };
    settle();
    // A playback that is still running may also send no report for 2 seconds, hence this check.
    // value() gives a default instead of reading out of range when nothing was ever reported.
    QVERIFY2(program.states.value(program.states.size() - 1) != MediaComponent::Running,
             qPrintable(state()));

    // Then one more playback, as a user would start it: once it and whatever run it belongs to
    // have ended, the run is closed, whatever came before.
    int playable = -1;
    for (int row = 0; row < form1.List1->count() && playable < 0; ++row) {
        if (form1.List1->item(row)->text().endsWith(QStringLiteral("clip0.mp4"))) {
            playable = row;
        }
    }
    // The new row is taken to be the last one, which relies on the drop having been added at the
    // end by the time the call returns.
    if (playable < 0) {
        program.dropFiles({pool.at(0)});
        playable = form1.List1->count() - 1;
    }
    // A random step may have closed the player window.
    form1.player().show();
    // The click point is relative to the visible part of the list, so the row has to be scrolled
    // into view before its position is worked out.
    form1.List1->scrollToItem(form1.List1->item(playable));
    // Taken before the double-click, so a Running left over from the random steps cannot satisfy
    // the search below: with 40 reports so far, it starts at index 40.
    const qsizetype reportsBefore = program.states.size();
    QTest::mouseDClick(form1.List1->viewport(), Qt::LeftButton, {}, entryPoint(playable));
    done.append(QStringLiteral("(final) double-click %1").arg(playable));
    QTRY_VERIFY2_WITH_TIMEOUT(program.states.indexOf(MediaComponent::Running, reportsBefore) >= 0,
                              qPrintable(state()), 10000);
    settle();
    QVERIFY2(program.states.last() == MediaComponent::Stopped && program.runClosed(),
             qPrintable(state()));
}

// Written out instead of using QTEST_MAIN because the application object has to be prepared before
// the test creates any window. The exit code is qExec's count of failures, 0 when everything
// passed.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    RandomUseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_randomuse.moc"
