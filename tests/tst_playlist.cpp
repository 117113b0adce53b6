// The two windows together, with a media component that plays nothing.
#include "fakes/FakeMediaComponent.h"
#include "player/Form2.h"
#include "player/PlayerCodes.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/DropSimulation.h"
#include "support/RunState.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString running = QStringLiteral("を再生中");

struct Windows {
    FakeMediaComponent *fake = nullptr;
    Form1 form1{[this](QWidget *parent) {
        fake = new FakeMediaComponent(parent);
        return fake;
    }};

    Windows() { form1.show(); }

    QStringList entries() const {
        QStringList texts;
        for (int row = 0; row < form1.List1->count(); ++row) {
            texts.append(form1.List1->item(row)->text());
        }
        return texts;
    }

    // The desktop offers to copy or move; returns the action acknowledged.
    Qt::DropAction drop(const QList<QUrl> &urls, Qt::DropAction proposed = Qt::CopyAction) {
        return testsupport::dropUrls(form1.List1->viewport(), urls, Qt::CopyAction | Qt::MoveAction,
                                     proposed);
    }

    void dropFiles(int count, const QString &stem = QStringLiteral("/media/clip")) {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            urls.append(QUrl::fromLocalFile(QStringLiteral("%1%2.mp4").arg(stem).arg(i)));
        }
        drop(urls);
    }

    QString path(int row) const { return QStringLiteral("/media/clip%1.mp4").arg(row); }

    void select(int row) { form1.List1->setCurrentRow(row); }

    // "連続再生" over `entries` files from `from`, with the fake reporting each start.
    void startRun(int entries, int from) {
        dropFiles(entries);
        select(from);
        form1.player(); // made now so that it reports from the first play
        fake->reportsStart = true;
        form1.Command1_Click();
    }

    // The current entry plays to its end; the next one, if any, reports its start.
    void finishCurrent() {
        fake->report(PlayerState::Running, PlayerState::Stopped);
        QCoreApplication::processEvents();
    }

    bool runOpen() const { return form1.Command1->text() == QStringLiteral("停止"); }

    void finishRun() {
        for (int guard = 0; runOpen() && guard < 100; ++guard) {
            finishCurrent();
        }
    }

    void verifyRunClosed() const {
        QVERIFY2(testsupport::runClosed(form1), qPrintable(testsupport::describeRun(form1)));
    }
};

QList<QUrl> urls(std::initializer_list<const char *> texts) {
    QList<QUrl> list;
    for (const char *text : texts) {
        list.append(QUrl(QString::fromUtf8(text)));
    }
    return list;
}

} // namespace

class PlaylistTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
    void dropIntake_data();
    void dropIntake();
    void dropIsAcknowledgedAsCopy();
    void dropBeyondTheLimitKeepsWhatFits();
    void dropPreparesThePlayerHidden();
    void clearEmptiesTheList();
    void selectionCannotBeRemovedByTheUser();
    void saiseiStepsInOrder();
    void doubleClickOnAnEmptyListPlaysNothing();
    void playerWindowFitsOnEveryReport();
    void closeBoxEndsTheRun();

    void continuousRun_data();
    void continuousRun();
    void dropsDuringARunDoNotLengthenIt();
    void clickDuringARunMovesWhereItGoesOn();
    void stopDuringARunClosesIt();
    void stopWhileNotRunningClosesTheRun();
    void runNeedsASelection();
    void keysNavigateThroughTheWindows();
    void advanceRefusedWhileKeysDisarmed();
    void upcomingFollowsTheRun();
    void fullScreenToggle();
};

void PlaylistTest::startsEmpty() {
    Windows w;
    QCOMPARE(w.form1.windowTitle(), QStringLiteral("Varnopi"));
    QCOMPARE(w.form1.size(), QSize(258, 200));
    QCOMPARE(w.form1.List1->count(), 0);
    QCOMPARE(w.form1.List1->currentRow(), -1);
    QVERIFY(w.form1.Label1->text().isEmpty());
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("連続再生"));
    QCOMPARE(w.form1.Command2->text(), QStringLiteral("リストクリア"));
    QCOMPARE(w.form1.Command3->text(), QStringLiteral("フルスクリーン"));
    QVERIFY(!w.form1.hasPlayer()); // made on first use only
    QCOMPARE(w.form1.Command3->geometry(), QRect(160, 0, 97, 25));
    QCOMPARE(w.form1.List1->geometry(), QRect(0, 24, 257, 160));

    w.form1.resize(600, 500); // controls keep their places
    QCOMPARE(w.form1.List1->geometry(), QRect(0, 24, 257, 160));
    QCOMPARE(w.form1.Label1->geometry(), QRect(0, 184, 257, 17));
}

void PlaylistTest::dropIntake_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<QUrl>>("dropped");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("appended in the drop's order")
        << QStringList{"/old"} << urls({"file:///b/2.mp4", "file:///a/1.mp4"})
        << QStringList{"/old", "/b/2.mp4", "/a/1.mp4"};
    QTest::newRow("duplicates kept") << QStringList{"/a/x"} << urls({"file:///a/x", "file:///a/x"})
                                     << QStringList{"/a/x", "/a/x", "/a/x"};
    QTest::newRow("other URLs ignored")
        << QStringList{} << urls({"http://127.0.0.1/x.mp4", "file:///c.ogg", "ftp://h/y"})
        << QStringList{"/c.ogg"};
    QTest::newRow("escaped names become paths")
        << QStringList{} << urls({"file:///tmp/%E6%97%A5%E6%9C%AC%20a%25b%23c.mp4"})
        << QStringList{"/tmp/日本 a%b#c.mp4"};
    QTest::newRow("empty drop") << QStringList{"/x"} << QList<QUrl>{} << QStringList{"/x"};
}

void PlaylistTest::dropIntake() {
    QFETCH(QStringList, before);
    QFETCH(QList<QUrl>, dropped);
    QFETCH(QStringList, after);

    Windows w;
    w.form1.List1->addItems(before);
    if (!before.isEmpty()) {
        w.select(0);
    }
    const int selected = w.form1.List1->currentRow();
    w.drop(dropped);
    QCOMPARE(w.entries(), after);
    QCOMPARE(w.form1.List1->currentRow(), selected); // the selection is not touched
}

void PlaylistTest::dropIsAcknowledgedAsCopy() {
    Windows w;
    const QList<QUrl> files = urls({"file:///a/1.mp4"});
    QCOMPARE(w.drop(files, Qt::MoveAction), Qt::CopyAction);
    QCOMPARE(w.form1.List1->count(), 1);
}

void PlaylistTest::dropBeyondTheLimitKeepsWhatFits() {
    Windows w;
    w.dropFiles(32760);
    QCOMPARE(w.form1.List1->count(), 32760);
    QVERIFY(w.form1.Label1->text().isEmpty());

    w.dropFiles(10, QStringLiteral("/more/"));
    QCOMPARE(w.form1.List1->count(), 32767);
    QCOMPARE(w.form1.List1->item(32766)->text(), QStringLiteral("/more/6.mp4"));
    QVERIFY2(w.form1.Label1->text().contains(QStringLiteral("3 件")),
             qPrintable(w.form1.Label1->text()));

    w.dropFiles(1);
    QCOMPARE(w.form1.List1->count(), 32767);
}

void PlaylistTest::dropPreparesThePlayerHidden() {
    Windows w;
    w.drop(urls({"http://example.com/a.mp4"})); // nothing to play: nothing prepared
    QTest::qWait(2 * Form1::prepareDelay.count());
    QVERIFY(!w.form1.hasPlayer());

    w.dropFiles(2);
    QVERIFY(!w.form1.hasPlayer()); // the names show first
    QTRY_VERIFY(w.form1.hasPlayer());
    QVERIFY(!w.form1.player().isVisible());
    QVERIFY(w.fake->calls.isEmpty()); // nothing played, nothing stopped
    QCOMPARE(w.fake->upcoming, QString());
}

void PlaylistTest::clearEmptiesTheList() {
    Windows w;
    w.dropFiles(3);
    w.select(1);
    QTest::mouseClick(w.form1.Command2, Qt::LeftButton);
    QCOMPARE(w.form1.List1->count(), 0);
    QCOMPARE(w.form1.List1->currentRow(), -1);
    QCOMPARE(w.form1.selectedPosition(), -1);
}

void PlaylistTest::selectionCannotBeRemovedByTheUser() {
    Windows w;
    w.dropFiles(3);
    QWidget *viewport = w.form1.List1->viewport();
    const QPoint second = w.form1.List1->visualItemRect(w.form1.List1->item(1)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
    QCOMPARE(w.form1.List1->currentRow(), 1);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, second);
    QCOMPARE(w.form1.List1->selectedItems().size(), 1);
    QCOMPARE(w.form1.List1->currentRow(), 1);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, viewport->height() - 3));
    QCOMPARE(w.form1.List1->selectedItems().size(), 1);

    w.form1.List1->setFocus();
    QTest::keyClick(w.form1.List1, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w.form1.List1->selectedItems().value(0), w.form1.List1->currentItem());
}

void PlaylistTest::saiseiStepsInOrder() {
    Windows w;
    w.dropFiles(2);
    w.select(1);
    w.form1.player(); // make the fake exist to hook it
    bool checked = false;
    w.fake->onFileName = [&](const QString &path) {
        QCOMPARE(path, w.path(1));
        QVERIFY(!w.form1.Command2->isEnabled());
        QVERIFY(w.form1.player().isVisible());
        QCOMPARE(w.form1.Label1->text(), w.path(1) + running);
        checked = true;
    };
    QTest::mouseDClick(w.form1.List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                       w.form1.List1->visualItemRect(w.form1.List1->item(1)).center());
    QVERIFY(checked);
    QCOMPARE(w.fake->played, QStringList{w.path(1)});
    QVERIFY(w.form1.player().isWindow());
    QVERIFY(!w.form1.player().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(w.form1.player().windowTitle().trimmed().isEmpty());
    QVERIFY(w.form1.player().windowIcon().isNull());
    QVERIFY(!w.form1.windowIcon().isNull());
}

void PlaylistTest::doubleClickOnAnEmptyListPlaysNothing() {
    Windows w;
    QTest::mouseDClick(w.form1.List1->viewport(), Qt::LeftButton);
    // Nothing is handed over, so nothing would ever end to enable "リストクリア" again.
    QCOMPARE(w.form1.Label1->text(), QStringLiteral("選択してください"));
    QVERIFY(w.form1.Command2->isEnabled());
    QVERIFY(!w.form1.hasPlayer());
}

void PlaylistTest::playerWindowFitsOnEveryReport() {
    Windows w;
    Form2 &player = w.form1.player();
    QCOMPARE(player.size(), QSize(268, 29));
    QCOMPARE(w.fake->geometry(), QRect(0, 0, 266, 28));

    const struct {
        QSize component;
        int oldState, newState;
    } reports[] = {{{320, 268}, 0, 2}, {{427, 268}, 2, 2}, {{266, 28}, 2, 1}, {{300, 100}, 7, 9}};
    for (const auto &r : reports) {
        w.fake->resize(r.component);
        w.fake->report(r.oldState, r.newState);
        QCOMPARE(player.size(), r.component);
        QCOMPARE(player.minimumSize(), player.maximumSize()); // not resizable by the user
    }
}

void PlaylistTest::closeBoxEndsTheRun() {
    Windows w;
    w.startRun(3, 0);
    QCoreApplication::processEvents();
    Form2 &player = w.form1.player();
    QVERIFY(player.isVisible());
    player.close();
    QVERIFY(!player.isVisible());
    // As "停止" would: the caption at once, the length 1, the component stopped.
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("連続再生"));
    QCOMPARE(player.sequencer().storedRopCount(), 1);
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.finishCurrent(); // the stop's 2 -> 0 closes the run without playing on
    QCOMPARE(w.fake->played.size(), 1);
    w.verifyRunClosed();
    QVERIFY(!player.isVisible());

    w.form1.Saisei();
    QVERIFY(player.isVisible());
}

void PlaylistTest::continuousRun_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start");
    QTest::newRow("from the top") << 3 << 0;
    QTest::newRow("from the middle") << 5 << 2;
    QTest::newRow("from the last entry") << 4 << 3;
}

void PlaylistTest::continuousRun() {
    QFETCH(int, entries);
    QFETCH(int, start);

    Windows w;
    w.dropFiles(entries);
    w.select(start);
    w.form1.player().ActiveMovie1();
    w.fake->reportsStart = true;
    QTest::mouseClick(w.form1.Command1, Qt::LeftButton);
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("停止"));
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), entries);
    QVERIFY(!w.form1.Command2->isEnabled());
    QCoreApplication::processEvents();

    w.finishRun();
    QStringList expected;
    for (int row = start; row < entries; ++row) {
        expected.append(w.path(row));
    }
    QCOMPARE(w.fake->played, expected);
    w.verifyRunClosed();
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), 1);
}

void PlaylistTest::dropsDuringARunDoNotLengthenIt() {
    Windows w;
    w.startRun(2, 0);
    QCoreApplication::processEvents();
    w.dropFiles(2, QStringLiteral("/late/"));
    w.finishRun();
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    w.verifyRunClosed();

    w.fake->type(NavigationKey::Next); // the keys still reach the added entries
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), QStringLiteral("/late/0.mp4"));
    w.finishCurrent(); // and that playback ends on its own
    QCOMPARE(w.fake->played.size(), 3);
    QCOMPARE(w.form1.Label1->text(), QStringLiteral("再生終了"));
}

void PlaylistTest::clickDuringARunMovesWhereItGoesOn() {
    Windows w;
    w.startRun(5, 0);
    QCoreApplication::processEvents();
    w.select(2); // moves the selection, plays nothing
    QCOMPARE(w.fake->played.size(), 1);
    w.finishCurrent();
    QCOMPARE(w.fake->played.last(), w.path(3));
    w.select(4); // the last entry of the run: its end closes it
    w.finishCurrent();
    QCOMPARE(w.fake->played.size(), 2);
    w.verifyRunClosed();
}

void PlaylistTest::stopDuringARunClosesIt() {
    Windows w;
    w.startRun(4, 0);
    QCoreApplication::processEvents();
    w.form1.Command1_Click();
    QCOMPARE(w.form1.Command1->text(), QStringLiteral("連続再生"));
    QCOMPARE(w.form1.player().sequencer().storedRopCount(), 1);
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.finishCurrent(); // the stop's 2 -> 0
    QCOMPARE(w.fake->played.size(), 1);
    w.verifyRunClosed();
}

void PlaylistTest::stopWhileNotRunningClosesTheRun() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Command1_Click(); // the fake never reports running
    w.form1.Command1_Click();
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.verifyRunClosed(); // no report of an end will come to close it
}

void PlaylistTest::runNeedsASelection() {
    Windows w;
    for (const char *caption : {"連続再生", "停止"}) {
        w.form1.Command1->setText(QString::fromUtf8(caption));
        w.form1.Label1->clear();
        w.form1.Command1_Click();
        QCOMPARE(w.form1.Label1->text(), QStringLiteral("選択してください"));
        QCOMPARE(w.form1.Command1->text(), QString::fromUtf8(caption));
        QVERIFY(!w.form1.hasPlayer()); // nothing stored, nothing stopped, nothing played
    }
    w.dropFiles(1);
    w.select(0);
    w.form1.Command1->setText(QStringLiteral("連続再生 "));
    w.form1.Command1_Click(); // captions compare exactly: this one does nothing
    QVERIFY(!w.form1.hasPlayer());
}

void PlaylistTest::keysNavigateThroughTheWindows() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Saisei();
    w.fake->type(NavigationKey::Next); // before the first report of running
    QCOMPARE(w.fake->played.size(), 1);

    w.fake->report(PlayerState::Stopped, PlayerState::Running);
    w.fake->type(NavigationKey::Next);
    w.fake->type(NavigationKey::Next); // before entry 1 reports running: ignored
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    QCOMPARE(w.form1.Label1->text(), w.path(1) + running);

    w.fake->report(PlayerState::Running, PlayerState::Running);
    w.fake->type(52); // not a navigation key: the keys stay armed
    w.fake->type(NavigationKey::Previous);
    QCOMPARE(w.fake->played.last(), w.path(0));
    w.fake->report(PlayerState::Running, PlayerState::Running);
    w.fake->type(NavigationKey::Same);
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1), w.path(0), w.path(0)}));
    QCOMPARE(w.form1.List1->currentRow(), 0);
}

void PlaylistTest::advanceRefusedWhileKeysDisarmed() {
    Windows w;
    w.dropFiles(3);
    w.select(0);
    w.form1.Command1_Click();
    w.fake->report(PlayerState::Stopped, PlayerState::Running);
    w.fake->type(NavigationKey::Next); // plays entry 1 and disarms
    w.fake->report(PlayerState::Running, PlayerState::Stopped);
    QCOMPARE(w.fake->played, (QStringList{w.path(0), w.path(1)}));
    QVERIFY(w.runOpen());
}

void PlaylistTest::upcomingFollowsTheRun() {
    Windows w;
    w.startRun(6, 1);
    QCOMPARE(w.fake->upcoming, QString()); // nothing runs yet: the keys are not armed
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->upcoming, w.path(2));

    w.finishCurrent();
    QCOMPARE(w.fake->played.last(), w.path(2));
    QCOMPARE(w.fake->upcoming, w.path(3));

    w.select(0); // the run goes on from where the user moves the selection
    QCOMPARE(w.fake->upcoming, w.path(1));
    w.fake->type(NavigationKey::Next); // and from where a key goes
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), w.path(1));
    QCOMPARE(w.fake->upcoming, w.path(2));

    w.select(5); // the last entry: its end closes the run
    QCOMPARE(w.fake->upcoming, QString());
    w.select(4);
    QCOMPARE(w.fake->upcoming, w.path(5));
    // Entries gone: nothing after the selection.
    const std::unique_ptr<QListWidgetItem> removed(w.form1.List1->takeItem(5));
    QCOMPARE(w.fake->upcoming, QString());
    w.dropFiles(1, QStringLiteral("/late/")); // back within the run's length
    QCOMPARE(w.fake->upcoming, QStringLiteral("/late/0.mp4"));

    w.form1.Command1_Click(); // 停止
    QCOMPARE(w.fake->upcoming, QString());
    QCOMPARE(w.fake->calls.last(), QStringLiteral("stop"));
    w.finishCurrent();
    w.verifyRunClosed();

    w.select(0); // a single playback has nothing after it
    w.form1.Saisei();
    QCoreApplication::processEvents();
    QCOMPARE(w.fake->played.last(), w.path(0));
    QCOMPARE(w.fake->upcoming, QString());
}

void PlaylistTest::fullScreenToggle() {
    Windows w;
    QTest::mouseClick(w.form1.Command3, Qt::LeftButton);
    QVERIFY(w.form1.hasPlayer());
    QVERIFY(!w.form1.player().isVisible()); // made, not shown
    QCOMPARE(w.form1.Command3->text(), QStringLiteral("デフォルトサイズ"));
    QCOMPARE(w.fake->calls, (QStringList{"fullscreen:1", "pause", "run"}));

    QTest::mouseClick(w.form1.Command3, Qt::LeftButton);
    QCOMPARE(w.form1.Command3->text(), QStringLiteral("フルスクリーン"));
    QCOMPARE(w.fake->calls, (QStringList{"fullscreen:1", "pause", "run", "fullscreen:0"}));
}

QTEST_MAIN(PlaylistTest)
#include "tst_playlist.moc"
