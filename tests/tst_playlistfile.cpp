// Playlists turned into the local files they name: which files, in what order, and what was
// left out and why. Playlists and files written by the test as raw bytes; no display, no engine.
#include "playlist/PlaylistFileReader.h"
#include "support/ByteNamedFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One thing that write() puts on disk before a reading. The name may hold slashes, since the
// folders on the way are made for it, and both fields are raw bytes so that a row can hold names
// that are not UTF-8.
struct File {
    QByteArray name;    // below the test's folder; ending in '/', a folder
    QByteArray content; // "@ROOT@" and "@URL@" stand for the folder, as a path and as a URL's path
};
using Tree = QList<File>;

// A media file: its content is never read.
File media(const QByteArray &name) {
    return {name, "media"};
}

// Creates or overwrites one entry of a tree under `root`; false when a file could not be written
// whole. Having the system call's name, it hides that one here, so the system's needs its `::`.
bool write(const QByteArray &root, const File &file) {
    const QByteArray path = root + '/' + file.name;
    // The search starts past the slash after `root`, which must exist already. Each later slash
    // gives one folder, parents first: "sub/deep/inner.pls" makes "sub", then "sub/deep". The
    // result is ignored because an earlier entry may have made the same folder.
    for (qsizetype slash = root.size() + 1; (slash = path.indexOf('/', slash)) >= 0; ++slash) {
        ::mkdir(path.left(slash).constData(), 0700);
    }
    // For "sub/" the loop has made the folder itself at the last slash, so there is nothing left
    // to open.
    if (file.name.endsWith('/')) {
        return true;
    }
    QByteArray content = file.content;
    content.replace("@ROOT@", root).replace("@URL@", root.toPercentEncoding("/"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, content.constData(), content.size()) == content.size();
    // The close comes first in the condition so that it runs even after a failed write. With no
    // descriptor it fails too, and the answer is false either way.
    return ::close(fd) == 0 && written;
}

// All the counters in one line, so that a failed comparison shows every one of them. The
// unreadable name follows the last number after a space, and that space stays when there is no
// name: expected texts without a name must end in it.
QByteArray describe(const PlaylistTally &t) {
    return QStringLiteral("remote %1, missing %2, not files %3, nested %4, unreadable %5 %6%7")
        .arg(t.remote)
        .arg(t.missing)
        .arg(t.notFiles)
        .arg(t.nested)
        .arg(t.unreadable)
        .arg(t.firstUnreadable, t.cutShort ? QStringLiteral(", cut short") : QString())
        .toUtf8();
}

// What a reader hands over, as names below `root`, with room for `room` files.
struct Reading {
    QByteArrayList taken;
    PlaylistTally tally;
    // What read() returned, kept apart from `taken` so that a test can hold the two against each
    // other.
    qsizetype count = 0;
};

// Runs one reader over the list `name`, with callbacks that record into the result. The default
// room, 1048576 files, is more than any list here names.
Reading readList(
    const QByteArray &root, const QByteArray &name, qsizetype room = 1 << 20,
    const std::function<bool()> &cancelled = [] { return false; }) {
    Reading reading;
    // The reader asks the first callback whether to stop and the second whether there is room, and
    // hands each file to the third. Room is measured on what was taken so far, so each file handed
    // over uses up one place.
    PlaylistFileReader reader({cancelled, [&] { return reading.taken.size() < room; },
                               [&](const MediaPath &path) {
                                   // Only paths below the folder are shortened. Any other is kept
                                   // whole, so a file taken from elsewhere stands out in the
                                   // comparison.
                                   QByteArray bytes = path.native();
                                   reading.taken.append(bytes.startsWith(root + '/')
                                                            ? bytes.mid(root.size() + 1)
                                                            : bytes);
                               }});
    // The reading has to come before the tally is fetched, as it is what fills it.
    reading.count = reader.read(MediaPath::fromNative(root + '/' + name));
    reading.tally = reader.tally();
    return reading;
}

// Not valid UTF-8, as 0x83 cannot begin a character there. The rows use this to tell names kept as
// bytes from names that must be text.
const QByteArray sjis = "\x83\x65\x83\x58\x83\x67"; // "テスト" in Shift_JIS

} // namespace

// Lets QTest carry a Tree in a data column and QFETCH take it out again. It specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Tree)

class PlaylistFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void playlistStandsForItsFiles_data();
    void playlistStandsForItsFiles();
    void playlistNames_data();
    void playlistNames();
    void readsNoFurtherThanTheRoom();
    void hugePlaylistsInBoundedMemory();
    void cancelStopsTheRead();
    void pipeNamedAsPlaylistNeverBlocks();
    void leftOutInWords();

private:
    std::unique_ptr<testsupport::ByteNamedFolder> m_temp;
    QByteArray m_root;
};

// QTest calls this before each test function and again before each data row, so every row starts
// in an empty folder and may reuse names such as list.m3u.
void PlaylistFileTest::init() {
    m_temp = std::make_unique<testsupport::ByteNamedFolder>();
    QVERIFY(m_temp->isValid());
    m_root = m_temp->root();
}

void PlaylistFileTest::cleanup() {
    m_temp.reset();
}

void PlaylistFileTest::playlistStandsForItsFiles_data() {
    QTest::addColumn<Tree>("tree"); // the first file is the playlist read
    QTest::addColumn<QByteArrayList>("taken");
    QTest::addColumn<QByteArray>("leftOut");

    const QByteArray none = "remote 0, missing 0, not files 0, nested 0, unreadable 0 ";
    // The last line has no line end and still counts as an entry.
    QTest::newRow("m3u: relative and absolute, comments and blank lines skipped")
        << Tree{{"list.m3u", "#EXTM3U\n#EXTINF:12,Artist - Title\na.mp3\n\n  \t\n# a note\n"
                             "@ROOT@/sub/b.ogg\nsub/c.mp4\n#EXTINF:-1,last\nd.flac"},
                media("a.mp3"),
                media("sub/b.ogg"),
                media("sub/c.mp4"),
                media("d.flac")}
        << QByteArrayList{"a.mp3", "sub/b.ogg", "sub/c.mp4", "d.flac"} << none;
    QTest::newRow("m3u: names are their bytes, CRLF ends lines")
        << Tree{{"list.m3u", "#EXTM3U\r\n" + sjis + ".mp3\r\ncaf\xe9.ogg\r\n"},
                media(sjis + ".mp3"),
                media("caf\xe9.ogg")}
        << QByteArrayList{sjis + ".mp3", "caf\xe9.ogg"} << none;
    // The second file is on disk, yet its name counts as missing: in an .m3u8 the bytes must be
    // UTF-8. The mark has to be skipped, or the first line would not begin with '#' and would
    // count as a name.
    QTest::newRow("m3u8: UTF-8 after a byte order mark; other bytes name nothing")
        << Tree{{"list.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n日本語.mp3\r\n" + sjis + ".mp3\r\n"},
                media("日本語.mp3"),
                media(sjis + ".mp3")}
        << QByteArrayList{"日本語.mp3"}
        << QByteArray("remote 0, missing 1, not files 0, nested 0, unreadable 0 ");
    // An empty host and "localhost" both mean this machine, while "nas" is another and counts as
    // remote. The %00 decodes to a zero byte, which no path can hold, so that line counts as
    // missing.
    QTest::newRow("file: addresses decoded to the bytes they name")
        << Tree{{"list.m3u8", "file://@URL@/%83%65%83%58%83%67.mp3\n"
                              "file://localhost@URL@/a%20b.mp3\nFILE:@ROOT@/c.mp3\n"
                              "file://nas/share/d.mp3\nfile:///nothing%00@ROOT@/c.mp3\n"},
                media(sjis + ".mp3"),
                media("a b.mp3"),
                media("c.mp3")}
        << QByteArrayList{sjis + ".mp3", "a b.mp3", "c.mp3"}
        << QByteArray("remote 1, missing 1, not files 0, nested 0, unreadable 0 ");
    QTest::newRow("addresses of other machines left out; a colon in a name is a name")
        << Tree{{"list.m3u", "http://example.invalid/a.mp3\nhttps://x/y.ogg\nrtsp://cam/1\n"
                             "smb://nas/a.mp3\nftp://x/y.mp4\na:b.mp3\n"},
                media("a:b.mp3")}
        << QByteArrayList{"a:b.mp3"}
        << QByteArray("remote 5, missing 0, not files 0, nested 0, unreadable 0 ");
    // Here "sub" and the root are the two that are not files. The list naming itself counts as
    // nested, and "./list.m3u" must be recognised as the same list, which makes two.
    QTest::newRow("missing files, folders and the list itself")
        << Tree{{"list.m3u", "gone.mp3\nsub\n@ROOT@\na.mp3\nlist.m3u\n./list.m3u\n"},
                media("a.mp3"),
                {"sub/", {}}}
        << QByteArrayList{"a.mp3"}
        << QByteArray("remote 0, missing 1, not files 2, nested 2, unreadable 0 ");
    // Order is that of the lines, not of the numbers: file10 comes before File4. Keys match in any
    // case, and "File" without a number is ignored even though x.mp3 exists.
    QTest::newRow("pls: FileN values in the file's order, the rest of its keys ignored")
        << Tree{{"list.pls", "[playlist]\nNumberOfEntries=9\nFile1=a.mp3\nTitle1=A\nLength1=-1\n"
                             "File2=http://radio.invalid/stream\nFile3=file://@URL@/b.ogg\n"
                             "file10=sub/c.mp4\nFile4=" +
                                 sjis + ".mp3\nFile=x.mp3\nVersion=2\n"},
                media("a.mp3"),
                media("b.ogg"),
                media("sub/c.mp4"),
                media(sjis + ".mp3"),
                media("x.mp3")}
        << QByteArrayList{"a.mp3", "b.ogg", "sub/c.mp4", sjis + ".mp3"}
        << QByteArray("remote 1, missing 0, not files 0, nested 0, unreadable 0 ");
    // "c.mp4" inside sub/inner.m3u8 means sub/c.mp4, and b.ogg waits until both inner lists are
    // done.
    QTest::newRow("nested two deep, each in its place and against its own folder")
        << Tree{{"list.m3u", "a.mp3\nsub/inner.m3u8\nb.ogg\n"},
                {"sub/inner.m3u8", "c.mp4\ndeep/inner.pls\n"},
                {"sub/deep/inner.pls", "[playlist]\nFile1=x.mp3\n"},
                media("a.mp3"),
                media("b.ogg"),
                media("sub/c.mp4"),
                media("sub/deep/x.mp3")}
        << QByteArrayList{"a.mp3", "sub/c.mp4", "sub/deep/x.mp3", "b.ogg"} << none;
    // The way back to list.m3u is counted once as nested, and other.M3U then goes on to c.mp4.
    QTest::newRow("a loop between two playlists is read once")
        << Tree{{"list.m3u", "a.mp3\nother.M3U\n"},
                {"other.M3U", "b.ogg\nlist.m3u\nc.mp4\n"},
                media("a.mp3"),
                media("b.ogg"),
                media("c.mp4")}
        << QByteArrayList{"a.mp3", "b.ogg", "c.mp4"}
        << QByteArray("remote 0, missing 0, not files 0, nested 1, unreadable 0 ");
    // The length is given because the content holds zero bytes; without it the array would end at
    // the first one.
    QTest::newRow("a song given a playlist's name is no playlist")
        << Tree{{"song.m3u", QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00\xff\xfb\x90\x64", 14)}}
        << QByteArrayList{}
        << QByteArray("remote 0, missing 0, not files 0, nested 0, unreadable 1 song.m3u");
    QTest::newRow("text in UTF-16 is no playlist either; a nested one costs its parent nothing")
        << Tree{{"list.m3u", "a.mp3\nwide.m3u\nb.ogg\n"},
                {"wide.m3u", QByteArray("\xff\xfe/\x00x\x00\n\x00", 8)},
                media("a.mp3"),
                media("b.ogg")}
        << QByteArrayList{"a.mp3", "b.ogg"}
        << QByteArray("remote 0, missing 0, not files 0, nested 0, unreadable 1 wide.m3u");
    // Eight lines come before a.mp3. The one of carriage returns alone is blank, and the other
    // seven are missing, the Windows paths among them: neither a backslash nor a drive letter
    // makes a line remote.
    QTest::newRow("lines of any bytes name nothing")
        << Tree{{"list.m3u", "\x01\x02\x03\n\xff\xfe\xfd\n\xc3\x28\n\\\\server\\share\\a.mp3\n"
                             "C:\\Music\\a.mp3\n-x --a=b ;$(touch x)\n\r\r\n\x7f\na.mp3\n"},
                media("a.mp3")}
        << QByteArrayList{"a.mp3"}
        << QByteArray("remote 0, missing 7, not files 0, nested 0, unreadable 0 ");
    // The two missing are the long first line and the last one, which the end of the file closes.
    QTest::newRow("a line longer than any path names nothing; a long comment is a comment")
        << Tree{{"list.m3u", QByteArray(100000, 'x') + "\n#" + QByteArray(100000, 'y') +
                                 "\na.mp3\n" + QByteArray(50000, 'z')},
                media("a.mp3")}
        << QByteArrayList{"a.mp3"}
        << QByteArray("remote 0, missing 2, not files 0, nested 0, unreadable 0 ");
    Tree chain{media("a.mp3")};
    // Inserting at `depth` keeps p0.m3u first, where the test looks for the list to read, and
    // pushes a.mp3 to the end. Each list names a.mp3 and then the next list.
    for (int depth = 0; depth < 20; ++depth) {
        chain.insert(depth, {"p" + QByteArray::number(depth) + ".m3u",
                             "a.mp3\np" + QByteArray::number(depth + 1) + ".m3u\n"});
    }
    // p0 is read and then p1 to p16 inside it, 17 lists with one a.mp3 each. p17 is refused and
    // counted as nested, so p20, which does not exist, is never reached and nothing is missing.
    QTest::newRow("a chain of playlists ends 16 deep")
        << chain << QByteArrayList(17, "a.mp3")
        << QByteArray("remote 0, missing 0, not files 0, nested 1, unreadable 0 ");
    QTest::newRow("an empty playlist names nothing")
        << Tree{{"list.m3u8", ""}} << QByteArrayList{} << none;
}

void PlaylistFileTest::playlistStandsForItsFiles() {
    QFETCH(Tree, tree);
    QFETCH(QByteArrayList, taken);
    QFETCH(QByteArray, leftOut);
    for (const File &file : tree) {
        QVERIFY2(write(m_root, file), file.name.constData());
    }
    const Reading reading = readList(m_root, tree.first().name);
    QCOMPARE(reading.taken, taken);
    // The returned count takes in the files of nested lists too.
    QCOMPARE(reading.count, taken.size());
    QCOMPARE(describe(reading.tally), leftOut);
}

// Only names are judged, so none of these paths needs to exist. The last suffix decides, in any
// case: list.m3u.mp3 is a song.
void PlaylistFileTest::playlistNames_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("playlist");
    QTest::newRow("m3u") << QByteArray("/a/list.m3u") << true;
    QTest::newRow("M3U8") << QByteArray("/a/LIST.M3U8") << true;
    QTest::newRow("Pls") << QByteArray("/a/radio.Pls") << true;
    QTest::newRow("bytes before") << QByteArray("/a/" + sjis + ".m3u") << true;
    QTest::newRow("song") << QByteArray("/a/list.m3u.mp3") << false;
    QTest::newRow("no dot") << QByteArray("/a/m3u") << false;
    QTest::newRow("other lists") << QByteArray("/a/list.xspf") << false;
}

void PlaylistFileTest::playlistNames() {
    QFETCH(QByteArray, path);
    QFETCH(bool, playlist);
    QCOMPARE(PlaylistFileReader::isPlaylistName(path), playlist);
}

// The list's room gone, the reading stops: the lines after it are neither taken nor counted,
// nested lists included.
void PlaylistFileTest::readsNoFurtherThanTheRoom() {
    QVERIFY(write(m_root, media("a.mp3")));
    QVERIFY(write(m_root, {"inner.m3u", "a.mp3\na.mp3\na.mp3\nhttp://x/y\n"}));
    QVERIFY(write(m_root, {"list.m3u", "a.mp3\ninner.m3u\ngone.mp3\nhttp://x/z\n"}));
    // One file comes from the list and two from inner.m3u, which fills the three places. The third
    // a.mp3 of inner.m3u finds no room, so neither address nor gone.mp3 shows in the tally.
    const Reading reading = readList(m_root, "list.m3u", 3);
    QCOMPARE(reading.taken, QByteArrayList(3, "a.mp3"));
    QCOMPARE(describe(reading.tally),
             QByteArray("remote 0, missing 0, not files 0, nested 0, unreadable 0 , cut short"));

    // Only a comment and a blank line follow the second file. Running out of room is not yet being
    // cut short: that takes a further entry with no place left.
    QVERIFY(write(m_root, {"two.m3u", "a.mp3\na.mp3\n#EXTINF:1,\n\n"}));
    const Reading exact = readList(m_root, "two.m3u", 2); // room for all it names
    QCOMPARE(exact.taken.size(), 2);
    QVERIFY(!exact.tally.cutShort);
}

// A million lines and a line of tens of MiB: read a piece at a time, with the same answer as a
// short list would give, and the room's limit holding.
void PlaylistFileTest::hugePlaylistsInBoundedMemory() {
    QVERIFY(write(m_root, media("a.mp3")));
    QByteArray comments;
    comments.reserve(12 * 1000000 + 8);
    for (int i = 0; i < 1000000; ++i) {
        comments.append("#EXTINF:1,\n");
    }
    QVERIFY(write(m_root, {"comments.m3u", comments + "a.mp3\n"}));
    Reading reading = readList(m_root, "comments.m3u");
    QCOMPARE(reading.taken, QByteArrayList{"a.mp3"});

    // 40 << 20 is 41943040 bytes without a line end. However many pieces it spans, it must count
    // as one missing name, and the short line after it must still be found.
    QVERIFY(write(m_root, {"line.m3u", QByteArray(40 << 20, 'x') + "\na.mp3"}));
    reading = readList(m_root, "line.m3u");
    QCOMPARE(reading.taken, QByteArrayList{"a.mp3"});
    QCOMPARE(reading.tally.missing, 1);

    // Lines of many lengths, so that the pieces end at every place in a line: none is split.
    QByteArray mixed;
    // A pair of lines grows from 18 bytes to 22 as the number gets longer, which shifts where the
    // pieces end. A split line would turn up as a wrong name or an extra missing one, so the exact
    // counts below would fail.
    for (int i = 0; i < 100000; ++i) {
        mixed.append("a.mp3\r\ngone-" + QByteArray::number(i) + ".mp3\n");
    }
    QVERIFY(write(m_root, {"mixed.m3u", mixed}));
    reading = readList(m_root, "mixed.m3u");
    QCOMPARE(reading.taken.size(), 100000);
    QCOMPARE(reading.taken.count("a.mp3"), 100000);
    QCOMPARE(reading.tally.missing, 100000);

    QByteArray names;
    for (int i = 0; i < 1000000; ++i) {
        names.append("a.mp3\n");
    }
    QVERIFY(write(m_root, {"names.m3u", names}));
    // The million names stop at the 32767th, and the next one marks the tally as cut short.
    reading = readList(m_root, "names.m3u", 32767);
    QCOMPARE(reading.taken.size(), 32767);
    QVERIFY(reading.tally.cutShort);
}

void PlaylistFileTest::cancelStopsTheRead() {
    QVERIFY(write(m_root, media("a.mp3")));
    QVERIFY(write(m_root, {"list.m3u", "a.mp3\na.mp3\na.mp3\na.mp3\ngone.mp3\n"}));
    int asked = 0;
    // The first two questions are answered no and the third yes, so two files are taken before the
    // stop.
    const Reading reading = readList(m_root, "list.m3u", 100, [&asked] { return ++asked > 2; });
    QCOMPARE(reading.taken, QByteArrayList(2, "a.mp3"));
    // The reading ended before gone.mp3, and a cancelled reading is not reported as lack of room.
    QCOMPARE(reading.tally.missing, 0);
    QVERIFY(!reading.tally.cutShort);
}

// A pipe waits for a writer that never comes: opened as a file, it would hold the reading
// thread for good. It is no file, and is left out; so is a playlist that is not there.
void PlaylistFileTest::pipeNamedAsPlaylistNeverBlocks() {
    QCOMPARE(::mkfifo((m_root + "/pipe.m3u").constData(), 0600), 0);
    QVERIFY(write(m_root, media("a.mp3")));
    QVERIFY(write(m_root, {"list.m3u", "pipe.m3u\na.mp3\n"}));
    // Here the pipe is the very list asked for, and below an entry of another list. Both ways it
    // counts as not a file, and the entry after it is still taken.
    QCOMPARE(describe(readList(m_root, "pipe.m3u").tally),
             QByteArray("remote 0, missing 0, not files 1, nested 0, unreadable 0 "));
    const Reading reading = readList(m_root, "list.m3u");
    QCOMPARE(reading.taken, QByteArrayList{"a.mp3"});
    QCOMPARE(reading.tally.notFiles, 1);
    // A list that is not there counts itself as missing.
    QCOMPARE(readList(m_root, "gone.m3u").tally.missing, 1);
}

void PlaylistFileTest::leftOutInWords() {
    PlaylistTally tally;
    QVERIFY(tally.isEmpty());
    // With nothing left out there is no message at all, and in the messages below the kinds with a
    // count of zero are not mentioned.
    QCOMPARE(tally.message(), QString());
    tally.remote = 2;
    tally.missing = 3;
    QCOMPARE(
        tally.message(),
        QStringLiteral("リモートのアドレス 2 件、見つからないファイル 3 件を追加できませんでした"));
    PlaylistTally other;
    other.notFiles = 1;
    other.nested = 1;
    other.unreadable = 1;
    other.firstUnreadable = QStringLiteral("song.m3u");
    // Counts add up, so the two calls turn each 1 into 2, while remote and missing keep their
    // values. The unreadable file gets a sentence of its own ahead of the others, with its name
    // and no count.
    tally.add(other);
    tally.add(other); // the first unreadable one keeps its name
    QCOMPARE(tally.message(), QStringLiteral("song.m3u はプレイリストとして読めません。"
                                             "リモートのアドレス 2 件、見つからないファイル 3 件、"
                                             "フォルダなど 2 件、入れ子のプレイリスト 2 件を追加で"
                                             "きませんでした"));
}

// Starts with a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(PlaylistFileTest)
#include "tst_playlistfile.moc"
