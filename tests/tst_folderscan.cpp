// Dropped folders turned into the files they hold: which files, in what order, read off the
// windows' thread; and what the playlist window does with them (its limit, "リストクリア", a
// folder with nothing to play). Folders written by the test; no display, no engine.
#include "playlist/FolderScan.h"
#include "support/ByteNamedFolder.h"
#include "support/FakeWindows.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes `name` (a path of bytes below `root`, its folders made as needed); a name ending in
// '/' is a folder, "name -> target" a symbolic link. Files hold `content`.
bool write(const QByteArray &root, const QByteArray &name, const QByteArray &content = {}) {
    const qsizetype arrow = name.indexOf(" -> ");
    const QByteArray path = root + '/' + (arrow < 0 ? name : name.left(arrow));
    for (qsizetype slash = root.size() + 1; (slash = path.indexOf('/', slash)) >= 0; ++slash) {
        ::mkdir(path.left(slash).constData(), 0700);
    }
    if (name.endsWith('/')) {
        return true;
    }
    if (arrow >= 0) {
        return ::symlink(name.mid(arrow + 4).constData(), path.constData()) == 0;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

// Everything the scan gives for a drop, in order, as paths below `root`.
QByteArrayList scanned(FolderScan &scan, const QByteArray &root,
                       const QList<QByteArrayList> &drops) {
    QByteArrayList names;
    QObject::connect(&scan, &FolderScan::found, &scan, [&](const QList<MediaPath> &paths) {
        for (const MediaPath &path : paths) {
            names.append(path.native().mid(root.size() + 1));
        }
    });
    for (const QByteArrayList &drop : drops) {
        QList<MediaPath> paths;
        for (const QByteArray &name : drop) {
            paths.append(MediaPath::fromNative(root + '/' + name));
        }
        scan.add(paths);
    }
    if (!QTest::qWaitFor([&scan] { return !scan.isBusy(); }, 20000)) {
        names.append("(still scanning)");
    }
    return names;
}

// An ID3 tag's start: audio by its content, whatever the name.
const QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x00", 10);

} // namespace

class FolderScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void folderStandsForItsMedia_data();
    void folderStandsForItsMedia();
    void dropsKeepTheirOrder();
    void cancelEndsTheScan();
    void windowFindsTheFolderAmongMany();
    void windowTakesWhatFits();
    void clearEndsTheScan();
    void folderWithNothingToPlay();
    void windowGoneDuringTheScan();
    void playlistKeepsItsPlaceInTheDrop();
    void clearEndsAPlaylistsRead();
    void limitHoldsForFoldersAndPlaylists();

private:
    std::unique_ptr<testsupport::ByteNamedFolder> m_temp;
    QByteArray m_root;
};

void FolderScanTest::init() {
    m_temp = std::make_unique<testsupport::ByteNamedFolder>();
    QVERIFY(m_temp->isValid());
    m_root = m_temp->root();
}

void FolderScanTest::cleanup() {
    m_temp.reset();
}

void FolderScanTest::folderStandsForItsMedia_data() {
    QTest::addColumn<QByteArrayList>("tree");    // written below the test's folder
    QTest::addColumn<QByteArrayList>("dropped"); // one drop
    QTest::addColumn<QByteArrayList>("taken");

    QTest::newRow("numbers as numbers, files before subfolders")
        << QByteArrayList{"a/10 x.mp3",  "a/2 x.mp3",   "a/1 x.ogg",       "a/B/1.mkv",
                          "a/b2/x.flac", "a/b10/x.wav", "a/track 20.opus", "a/Track 3.m4a"}
        << QByteArrayList{"a"}
        << QByteArrayList{"a/1 x.ogg",       "a/2 x.mp3", "a/10 x.mp3",  "a/Track 3.m4a",
                          "a/track 20.opus", "a/B/1.mkv", "a/b2/x.flac", "a/b10/x.wav"};
    QTest::newRow("only audio and video")
        << QByteArrayList{"a/song.mp3", "a/cover.jpg", "a/Folder.PNG", "a/notes.txt",
                          "a/film.srt", "a/list.m3u",  "a/list.pls",   "a/list.m3u8",
                          "a/disc.cue", "a/clip.mp4",  "a/clip.webm"}
        << QByteArrayList{"a"} << QByteArrayList{"a/clip.mp4", "a/clip.webm", "a/song.mp3"};
    QTest::newRow("hidden skipped")
        << QByteArrayList{"a/.hidden.mp3", "a/.cache/x.mp3", "a/seen.mp3"} << QByteArrayList{"a"}
        << QByteArrayList{"a/seen.mp3"};
    QTest::newRow("names of bytes kept") << QByteArrayList{"a/1 \x83\x65\x83\x58\x83\x67.mp3",
                                                           "a/2 caf\xe9.ogg", "a/d\xe9j\xe0/x.mp4"}
                                         << QByteArrayList{"a"}
                                         << QByteArrayList{"a/1 \x83\x65\x83\x58\x83\x67.mp3",
                                                           "a/2 caf\xe9.ogg", "a/d\xe9j\xe0/x.mp4"};
    // As a source that built its list from text names them: each such byte a replacement mark.
    QTest::newRow("names that lost their bytes found")
        << QByteArrayList{"s\x83\x65.ogg", "d\xe9j\xe0/2.mp3", "d\xe9j\xe0/1.mp3"}
        << QByteArrayList{"s\xef\xbf\xbd"
                          "e.ogg",
                          "d\xef\xbf\xbdj\xef\xbf\xbd"}
        << QByteArrayList{"s\x83\x65.ogg", "d\xe9j\xe0/1.mp3", "d\xe9j\xe0/2.mp3"};
    QTest::newRow("links followed, never looping")
        << QByteArrayList{"a/1.mp3",
                          "a/up -> ..",
                          "a/self -> .",
                          "a/other -> ../b",
                          "a/song.ogg -> ../b/2.ogg",
                          "b/2.ogg",
                          "a/dead -> ../none"}
        << QByteArrayList{"a"} << QByteArrayList{"a/1.mp3", "a/song.ogg", "a/other/2.ogg"};
    QTest::newRow("files among folders keep the drop's order")
        << QByteArrayList{"notes.txt", "a/2.mp3", "a/1.mp3", "z.mp4"}
        << QByteArrayList{"z.mp4", "a", "notes.txt"}
        << QByteArrayList{"z.mp4", "a/1.mp3", "a/2.mp3", "notes.txt"};
    QTest::newRow("no extension: judged by content")
        << QByteArrayList{"a/track", "a/readme"} << QByteArrayList{"a"}
        << QByteArrayList{"a/track"};
}

void FolderScanTest::folderStandsForItsMedia() {
    QFETCH(QByteArrayList, tree);
    QFETCH(QByteArrayList, dropped);
    QFETCH(QByteArrayList, taken);
    for (const QByteArray &name : tree) {
        QVERIFY2(write(m_root, name, name.endsWith("track") ? id3 : QByteArray("text\n")),
                 name.constData());
    }
    FolderScan scan;
    QSignalSpy ended(&scan, &FolderScan::dropEnded);
    QCOMPARE(scanned(scan, m_root, {dropped}), taken);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), false);
}

// A drop made while a big folder is still read comes after all of it.
void FolderScanTest::dropsKeepTheirOrder() {
    QByteArrayList expected;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 50; ++file) {
            const QByteArray name = QStringLiteral("big/%1/%2.mp3").arg(folder).arg(file).toUtf8();
            QVERIFY(write(m_root, name));
            expected.append(name);
        }
    }
    QVERIFY(write(m_root, "small/1.ogg"));
    QVERIFY(write(m_root, "file.mp4"));
    expected += QByteArrayList{"small/1.ogg", "file.mp4"};
    FolderScan scan;
    QCOMPARE(scanned(scan, m_root, {{"big"}, {"small"}, {"file.mp4"}}), expected);
}

void FolderScanTest::cancelEndsTheScan() {
    for (int folder = 0; folder < 200; ++folder) {
        for (int file = 0; file < 20; ++file) {
            QVERIFY(write(m_root, QStringLiteral("big/%1/%2.mp3").arg(folder).arg(file).toUtf8()));
        }
    }
    QVERIFY(write(m_root, "after/1.mp3"));
    FolderScan scan;
    QSignalSpy found(&scan, &FolderScan::found);
    QSignalSpy ended(&scan, &FolderScan::dropEnded);
    scan.add({MediaPath::fromNative(m_root + "/big")});
    scan.add({MediaPath::fromNative(m_root + "/after")});
    scan.cancel(); // however far the thread got, nothing of either drop is delivered
    QVERIFY(!scan.isBusy());
    QTest::qWait(300);
    QCOMPARE(found.size(), 0);
    QCOMPARE(ended.size(), 0);
    // The scan takes new drops afterwards.
    QCOMPARE(scanned(scan, m_root, {{"after"}}), QByteArrayList{"after/1.mp3"});
}

// A drop of many names is checked for folders a folder at a time: one folder among them, and a
// name given with a slash at its end, are still read.
void FolderScanTest::windowFindsTheFolderAmongMany() {
    QList<MediaPath> drop;
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".mp4";
        QVERIFY(write(m_root, name));
        drop.append(MediaPath::fromNative(m_root + '/' + name));
        expected.append(QString::fromUtf8(m_root + '/' + name));
        if (i == 10 || i == 20) {
            const QByteArray folder = "d" + QByteArray::number(i);
            QVERIFY(write(m_root, folder + "/song.ogg"));
            drop.append(MediaPath::fromNative(m_root + '/' + folder + (i == 20 ? "/" : "")));
            expected.append(QString::fromUtf8(m_root + '/' + folder + "/song.ogg"));
        }
    }
    testsupport::FakeWindows w;
    w.form1.List1_OLEDragDrop(drop);
    QTRY_COMPARE(w.entries(), expected);
}

// The list's limit holds for a folder's files; the message counts all that was left out.
void FolderScanTest::windowTakesWhatFits() {
    for (int i = 0; i < 600; ++i) {
        QVERIFY(write(m_root, QStringLiteral("a/%1.mp3").arg(i).toUtf8()));
    }
    testsupport::FakeWindows w;
    QStringList many(Form1::maxEntries - 10, QStringLiteral("/media/clip.mp4"));
    w.form1.List1_OLEDragDrop(many);
    w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/a")});
    QTRY_COMPARE(w.form1.Label1->text(),
                 QStringLiteral("上限の 32767 件を超えるため 590 件を追加できませんでした"));
    QCOMPARE(w.form1.List1->count(), Form1::maxEntries);
    QCOMPARE(w.form1.List1->item(Form1::maxEntries - 10)->text(),
             QString::fromUtf8(m_root + "/a/0.mp3"));
    QCOMPARE(w.form1.List1->item(Form1::maxEntries - 1)->text(),
             QString::fromUtf8(m_root + "/a/9.mp3"));
}

void FolderScanTest::clearEndsTheScan() {
    for (int folder = 0; folder < 300; ++folder) {
        for (int file = 0; file < 20; ++file) {
            QVERIFY(write(m_root, QStringLiteral("big/%1/%2.mp3").arg(folder).arg(file).toUtf8()));
        }
    }
    testsupport::FakeWindows w;
    w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/big")});
    QTRY_VERIFY(w.form1.List1->count() > 0); // the list fills while the folder is read
    QTest::mouseClick(w.form1.Command2, Qt::LeftButton);
    QCOMPARE(w.form1.List1->count(), 0);
    QTest::qWait(300);
    QCOMPARE(w.form1.List1->count(), 0);
    // The next drop is taken as usual.
    QVERIFY(write(m_root, "one/x.mp3"));
    w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/one")});
    QTRY_COMPARE(w.entries(), QStringList{QString::fromUtf8(m_root + "/one/x.mp3")});
}

void FolderScanTest::folderWithNothingToPlay() {
    QVERIFY(write(m_root, "a/cover.jpg"));
    QVERIFY(write(m_root, "a/notes.txt"));
    QVERIFY(write(m_root, "a/.hidden.mp3"));
    QVERIFY(write(m_root, "empty/"));
    testsupport::FakeWindows w;
    for (const QByteArray folder : {"a", "empty"}) {
        w.form1.Label1->clear();
        w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + '/' + folder)});
        QTRY_COMPARE(w.form1.Label1->text(), Form1::nothingToPlay);
        QCOMPARE(w.form1.List1->count(), 0);
        QVERIFY(!w.form1.hasPlayer()); // nothing to get ready for
    }
}

// The playlist window ending while a folder is read: its scan ends with it, and nothing of it
// arrives afterwards.
void FolderScanTest::windowGoneDuringTheScan() {
    for (int folder = 0; folder < 300; ++folder) {
        for (int file = 0; file < 20; ++file) {
            QVERIFY(write(m_root, QStringLiteral("big/%1/%2.mp3").arg(folder).arg(file).toUtf8()));
        }
    }
    {
        testsupport::FakeWindows w;
        w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/big")});
        QTRY_VERIFY(w.form1.List1->count() > 0);
    }
    QTest::qWait(300); // whatever the thread had posted is gone with the window
}

// A dropped playlist stands for its files where it lies in the drop, between a file and a folder.
void FolderScanTest::playlistKeepsItsPlaceInTheDrop() {
    QVERIFY(write(m_root, "a/1.mp3"));
    QVERIFY(write(m_root, "z.mp4"));
    QVERIFY(write(m_root, "l.m3u", "#EXTM3U\na/1.mp3\nz.mp4\n"));
    FolderScan scan;
    QCOMPARE(scanned(scan, m_root, {{"z.mp4", "l.m3u", "a"}}),
             (QByteArrayList{"z.mp4", "a/1.mp3", "z.mp4", "a/1.mp3"}));
}

void FolderScanTest::clearEndsAPlaylistsRead() {
    QVERIFY(write(m_root, "x.mp3"));
    QByteArray lines;
    for (int i = 0; i < 200000; ++i) {
        lines.append("x.mp3\n");
    }
    QVERIFY(write(m_root, "l.m3u", lines));
    testsupport::FakeWindows w;
    w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/l.m3u")});
    QTRY_VERIFY(w.form1.List1->count() > 0);
    QTest::mouseClick(w.form1.Command2, Qt::LeftButton);
    QCOMPARE(w.form1.List1->count(), 0);
    QTest::qWait(300);
    QCOMPARE(w.form1.List1->count(), 0);
}

// A folder's files past the limit are counted; a playlist after them is read no further.
void FolderScanTest::limitHoldsForFoldersAndPlaylists() {
    for (int i = 0; i < 30; ++i) {
        QVERIFY(write(m_root, QStringLiteral("a/%1.mp3").arg(i).toUtf8()));
    }
    QVERIFY(write(m_root, "l.m3u", "a/0.mp3\na/1.mp3\n"));
    testsupport::FakeWindows w;
    w.form1.List1_OLEDragDrop(QStringList(Form1::maxEntries - 10, QStringLiteral("/media/x.mp4")));
    w.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(m_root + "/a"),
                                               MediaPath::fromNative(m_root + "/l.m3u")});
    QTRY_COMPARE(
        w.form1.Label1->text(),
        QStringLiteral(
            "上限の 32767 件を超えるため 20 件とプレイリストの残りを追加できませんでした"));
    QCOMPARE(w.form1.List1->count(), Form1::maxEntries);
}

QTEST_MAIN(FolderScanTest)
#include "tst_folderscan.moc"
