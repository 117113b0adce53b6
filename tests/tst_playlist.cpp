// The two windows together, with a media component that plays nothing: the list, what a drop
// adds, single playbacks and the player window (continuous play is in tst_playlistrun).
#include "playlist/DroppedFiles.h"
#include "support/FakeWindows.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

using Windows = testsupport::FakeWindows;

// saiseiStepsInOrder expects Label1 to hold the entry's path with this directly after it, no space
// between.
const QString running = QStringLiteral("を再生中");

// The texts are read as UTF-8 and parsed by QUrl, so percent escapes in them are still escapes
// when the drop is made; turning them into plain paths is left to the code under test.
QList<QUrl> urls(std::initializer_list<const char *> texts) {
    QList<QUrl> list;
    for (const char *text : texts) {
        list.append(QUrl(QString::fromUtf8(text)));
    }
    return list;
}

// A drop's data as another program hands it over: the list's bytes exactly (QMimeData::setData
// would read them as URLs, through text).
class ExactUriList : public QMimeData {
public:
    explicit ExactUriList(QByteArray list)
        : m_list(std::move(list)) {}
    // QMimeData answers hasFormat() from this list, so the one type offered here must be the one
    // retrieveData() serves.
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

protected:
    // QMimeData::data() fetches its bytes through this call. Handing m_list back as a QByteArray
    // keeps bytes that are not valid UTF-8; any other format gets an invalid QVariant, which means
    // no data.
    QVariant retrieveData(const QString &format, QMetaType) const override {
        return format == QLatin1String("text/uri-list") ? QVariant(m_list) : QVariant();
    }

private:
    QByteArray m_list;
};

} // namespace

// Each test builds its own Windows, so no list, selection or player carries over from one test or
// data row to the next. A slot ending in _data fills the rows for the test of the same name, and
// the column names there must match the QFETCH names.
class PlaylistTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
    void dropIntake_data();
    void dropIntake();
    void uriListKeepsTheBytes_data();
    void uriListKeepsTheBytes();
    void dropIsAcknowledgedAsCopy();
    void dropBeyondTheLimitKeepsWhatFits();
    void dropPreparesThePlayerHidden();
    void clearEmptiesTheList();
    void selectionCannotBeRemovedByTheUser();
    void saiseiStepsInOrder();
    void doubleClickOnAnEmptyListPlaysNothing();
    void playerWindowFitsOnEveryReport();
    void playerWindowFollowsTheComponentAtOnce();
    void closeBoxEndsTheRun();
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
    // %E6%97%A5 and %E6%9C%AC are the UTF-8 bytes of the two kanji, and %20, %25 and %23 become a
    // space, a percent sign and a hash. The last two would change the URL's meaning if they were
    // written unescaped.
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
    // With entries present, row 0 is selected so that a drop that moved the selection would show.
    // An empty list starts at -1 and must stay there, even when the drop adds its first entry.
    if (!before.isEmpty()) {
        w.select(0);
    }
    const int selected = w.form1.List1->currentRow();
    w.drop(dropped);
    QCOMPARE(w.entries(), after);
    QCOMPARE(w.form1.List1->currentRow(), selected); // the selection is not touched
}

void PlaylistTest::uriListKeepsTheBytes_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArrayList>("paths");

    // In the input, %83e is the byte 0x83 followed by a plain letter e (0x65). The expected text
    // spells that letter as \x65 because a C++ hex escape takes every hex digit that follows:
    // \x83e would be read as one number. X and g are no hex digits and can stand as they are.
    QTest::newRow("percent-encoded Shift_JIS") << QByteArray("file:///a/%83e%83X%83g.mp3\r\n")
                                               << QByteArrayList{"/a/\x83\x65\x83X\x83g.mp3"};
    // Neither name is valid UTF-8, so a detour through QString would replace the bytes 0x83 and
    // 0xE9 and the file could no longer be found.
    QTest::newRow("unencoded Shift_JIS and Latin-1")
        << QByteArray("file:///a/\x83\x65.mp3\r\nfile:///caf\xe9/x.ogg\r\n")
        << QByteArrayList{"/a/\x83\x65.mp3", "/caf\xe9/x.ogg"};
    // Lines here end in a bare LF and one is empty. The last one, /c.mp4, is a path without a
    // scheme and is left out like the comment and the http line.
    QTest::newRow("comments, other schemes, bare lines")
        << QByteArray("# a comment\nhttp://h/x.mp4\nfile:///b.mp4\n\n/c.mp4\n")
        << QByteArrayList{"/b.mp4"};
    // The host localhost is dropped in either case of letters, another host is kept as a leading
    // //server, and file:/ without a host works too. The last line has no line end and must still
    // be read.
    QTest::newRow("hosts") << QByteArray("file://localhost/a.mp4\r\nFILE://LOCALHOST/b.mp4\r\n"
                                         "file://server/share/c.mp4\r\nfile:/d.mp4")
                           << QByteArrayList{"/a.mp4", "/b.mp4", "//server/share/c.mp4", "/d.mp4"};
    // The cut at ? and # has to come before the decoding: %3F and %23 belong to the name, while
    // the unescaped ?q#f goes.
    QTest::newRow("query and fragment are no part of the name")
        << QByteArray("file:///x%3F%23.mp4?q#f\r\n") << QByteArrayList{"/x?#.mp4"};
    // %252F becomes the text %2F and stops there, while %2F becomes a slash. A second pass would
    // give /a//.mp4.
    QTest::newRow("escapes decoded once")
        << QByteArray("file:///a%252F%2F.mp4\r\n") << QByteArrayList{"/a%2F/.mp4"};
}

// The bytes of each name, from the list's own bytes, whatever they are.
void PlaylistTest::uriListKeepsTheBytes() {
    QFETCH(QByteArray, list);
    QFETCH(QByteArrayList, paths);
    QByteArrayList dropped;
    for (const MediaPath &path : droppedLocalFiles(ExactUriList(list))) {
        dropped.append(path.native());
    }
    QCOMPARE(dropped, paths);
}

void PlaylistTest::dropIsAcknowledgedAsCopy() {
    Windows w;
    const QList<QUrl> files = urls({"file:///a/1.mp4"});
    // The drop proposes a move, but the answer must be a copy: a source told that its files were
    // moved may delete them.
    QCOMPARE(w.drop(files, Qt::MoveAction), Qt::CopyAction);
    QCOMPARE(w.form1.List1->count(), 1);
}

void PlaylistTest::dropBeyondTheLimitKeepsWhatFits() {
    Windows w;
    w.dropFiles(32760);
    QCOMPARE(w.form1.List1->count(), 32760);
    QVERIFY(w.form1.Label1->text().isEmpty());

    // Seven places are left, 32767 - 32760, so /more/0.mp4 to /more/6.mp4 go in, the last at index
    // 32766. The other three are counted in the label.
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
    // That nothing gets prepared can only be seen by waiting past the delay, here twice its
    // length.
    QTest::qWait(2 * Form1::prepareDelay.count());
    QVERIFY(!w.form1.hasPlayer());

    w.dropFiles(2);
    QVERIFY(!w.form1.hasPlayer()); // the names show first
    QTRY_VERIFY(w.form1.hasPlayer());
    QVERIFY(!w.form1.player().isVisible());
    QCOMPARE(w.fake->picturesPrepared, 1);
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

    // A Ctrl+click on a selected row would normally take it out of the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, second);
    QCOMPARE(w.form1.List1->selectedItems().size(), 1);
    QCOMPARE(w.form1.List1->currentRow(), 1);

    // Three pixels above the lower edge, below the three rows: a click on empty space must not
    // clear the selection either.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, viewport->height() - 3));
    QCOMPARE(w.form1.List1->selectedItems().size(), 1);

    w.form1.List1->setFocus();
    // Ctrl+Down can move the current row and leave the selection behind, so both must name the
    // same item. value(0) gives a null pointer for an empty selection, which fails the comparison
    // instead of stopping the program.
    QTest::keyClick(w.form1.List1, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w.form1.List1->selectedItems().value(0), w.form1.List1->currentItem());
}

void PlaylistTest::saiseiStepsInOrder() {
    Windows w;
    w.dropFiles(2);
    w.select(1);
    w.form1.player(); // make the fake exist to hook it
    bool checked = false;
    // The checks run at the moment the component is given the file, so they prove that the button,
    // window and label were set before that. Checked after the double-click, the order would not
    // show.
    w.fake->onFileName = [&](const QString &path) {
        QCOMPARE(path, w.path(1));
        QVERIFY(!w.form1.Command2->isEnabled());
        QVERIFY(w.form1.player().isVisible());
        QCOMPARE(w.form1.Label1->text(), w.path(1) + running);
        checked = true;
    };
    QTest::mouseDClick(w.form1.List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                       w.form1.List1->visualItemRect(w.form1.List1->item(1)).center());
    // A failed check in the hook leaves only the hook, before the flag is set. This line therefore
    // also ends the test then, as it does when the hook was never called.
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

    // Each size differs from the one before, so a report that did not refit the window would be
    // noticed. The pair 7 and 9 shows that the fit does not depend on which states are reported.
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

void PlaylistTest::playerWindowFollowsTheComponentAtOnce() {
    Windows w;
    Form2 &player = w.form1.player();
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    QCOMPARE(player.size(), QSize(268, 29)); // the component's first size waits for a report

    w.fake->resize(320, 268); // the video's size, known before the report of running
    QCOMPARE(player.size(), QSize(320, 268));

    // Full screen frees the window's size; the component's sizes are not followed meanwhile.
    player.setMinimumSize(0, 0);
    // The window is not really in full screen here. Lifting both limits, so that minimum and
    // maximum differ, is enough to stop the following: 640x480 leaves the window at 320x268.
    player.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w.fake->resize(640, 480);
    QCOMPARE(player.size(), QSize(320, 268));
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
    // Two of the three entries are still unplayed, so a run that went on would raise the count of
    // played files to 2.
    w.finishCurrent(); // the stop's 2 -> 0 closes the run without playing on
    QCOMPARE(w.fake->played.size(), 1);
    w.verifyRunClosed();
    QVERIFY(!player.isVisible());

    // Closing must leave the player usable: a single playback afterwards brings its window up
    // again.
    w.form1.Saisei();
    QVERIFY(player.isVisible());
}

// The include below has to come after the class: the moc code for a Q_OBJECT class declared in a
// .cpp file needs its full definition.
QTEST_MAIN(PlaylistTest)
#include "tst_playlist.moc"
