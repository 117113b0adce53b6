// Playlists dropped on the list, through the whole program and the real engine: the files they
// name, with their bytes, what Label1 says of the rest, a huge one read while the windows answer,
// and a run over a playlist's entries. Needs the X server and ffmpeg.
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/MakeClip.h"
#include "support/RecordedProgram.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Program = testsupport::RecordedProgram;

const QString playingSuffix = QStringLiteral("を再生中");
const QByteArray sjis = "\x83\x65\x83\x58\x83\x67"; // "テスト" in Shift_JIS

bool writeFile(const QByteArray &path, const QByteArray &content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

// A clip of `seconds`, sound only or with a picture, at `path` (bytes, made through a plain name).
bool makeClipAt(const QByteArray &path, double seconds, bool picture) {
    const QString plain = QFile::decodeName(path.left(path.lastIndexOf('/'))) +
                          (picture ? QStringLiteral("/made.mp4") : QStringLiteral("/made.ogg"));
    const QString length = QString::number(seconds);
    const QStringList args =
        picture ? QStringList{"-f",       "lavfi",
                              "-i",       QStringLiteral("testsrc=size=64x48:duration=") + length,
                              "-c:v",     "libx264",
                              "-preset",  "ultrafast",
                              "-pix_fmt", "yuv420p"}
                : QStringList{"-f",   "lavfi",    "-i", QStringLiteral("sine=duration=") + length,
                              "-c:a", "libvorbis"};
    return testsupport::makeClip(plain, args) &&
           std::rename(QFile::encodeName(plain).constData(), path.constData()) == 0;
}

QUrl urlOf(const QByteArray &path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace

class PlaylistDropTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playlistEntriesPlayInOrder();
    void hugePlaylistFillsWhileTheWindowsAnswer();
    void badPlaylistsSaySo();
    void cleanupTestCase();

private:
    QTemporaryDir m_temp;
    QByteArray m_root;
};

void PlaylistDropTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    m_root = QFile::encodeName(m_temp.path());
}

// Each file lasts a length of its own: the lengths the engine reports, in the list's order, tell
// that each entry played the very file the playlist names.
void PlaylistDropTest::playlistEntriesPlayInOrder() {
    QVERIFY(::mkdir((m_root + "/sub").constData(), 0700) == 0);
    const QList<QByteArray> files{m_root + '/' + sjis + ".ogg", m_root + "/b c.mp4",
                                  m_root + "/sub/d.ogg", m_root + "/after.ogg"};
    const QList<double> seconds{0.6, 0.8, 1.0, 1.2};
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY2(makeClipAt(files.at(i), seconds.at(i), i == 1), files.at(i).constData());
    }
    // An address on a listener of the test's own: nothing may ever connect to it.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QByteArray remote =
        "http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/stream.mp3";
    const QByteArray list = m_root + "/list.m3u";
    QVERIFY(writeFile(list, "#EXTM3U\r\n#EXTINF:1,テスト\r\n" + sjis +
                                ".ogg\r\n"
                                "file://" +
                                m_root.toPercentEncoding("/") + "/b%20c.mp4\r\n" + remote +
                                "\r\ngone.mp3\r\n\r\nsub/d.ogg\r\n"));

    Program program;
    program.drop({urlOf(list), urlOf(files.last())});
    QTRY_COMPARE(program.form1.List1->count(), files.size());
    for (qsizetype row = 0; row < files.size(); ++row) {
        QCOMPARE(program.form1.List1->pathOf(int(row)).native(), files.at(row));
    }
    QTRY_COMPARE(
        program.label(),
        QStringLiteral("リモートのアドレス 1 件、見つからないファイル 1 件を追加できませんでした"));

    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 30000);
    QStringList started;
    for (const QByteArray &file : files) {
        started.append(QString::fromUtf8(file) + playingSuffix);
    }
    QCOMPARE(program.started, started);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY2(
            qAbs(program.durations.at(i) - seconds.at(i)) < 0.1,
            qPrintable(QStringLiteral("%1: %2 s").arg(started.at(i)).arg(program.durations.at(i))));
    }
    QVERIFY(!listener.hasPendingConnections());
}

// A million lines: the drop returns at once, the entries arrive batch by batch through the event
// loop, and the reading ends where the list's room does, with the limit's words.
void PlaylistDropTest::hugePlaylistFillsWhileTheWindowsAnswer() {
    const QByteArray clip = m_root + "/c.mp4";
    QVERIFY(testsupport::makeTinyClip(QFile::decodeName(clip)));
    QByteArray lines;
    lines.reserve(6 * 1000000);
    for (int i = 0; i < 1000000; ++i) {
        lines.append("c.mp4\n");
    }
    const QByteArray list = m_root + "/huge.m3u";
    QVERIFY(writeFile(list, lines));

    Program program;
    const int before = Form1::maxEntries - 1000;
    program.form1.List1_OLEDragDrop(QStringList(before, QFile::decodeName(clip)));
    int batches = 0;
    QObject::connect(program.form1.List1->model(), &QAbstractItemModel::rowsInserted,
                     &program.form1, [&batches] { ++batches; });
    program.drop({urlOf(list)});
    QCOMPARE(program.form1.List1->count(), before); // nothing read on the windows' thread
    const QString full =
        QStringLiteral("上限の 32767 件を超えるため、プレイリストの残りを追加できませんでした");
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), full, 20000);
    QCOMPARE(program.form1.List1->count(), Form1::maxEntries);
    QVERIFY2(batches > 1, qPrintable(QString::number(batches)));
    QCOMPARE(program.form1.List1->pathOf(Form1::maxEntries - 1).native(), clip);

    // Full, the list takes nothing more from it; cleared, all of it up to the room.
    program.drop({urlOf(list)});
    QTRY_COMPARE(program.label(), full);
    QCOMPARE(program.form1.List1->count(), Form1::maxEntries);
    QTest::mouseClick(program.form1.Command2, Qt::LeftButton);
    program.form1.Label1->clear();
    program.drop({urlOf(list)});
    QTRY_COMPARE_WITH_TIMEOUT(program.label(), full, 20000);
    QCOMPARE(program.form1.List1->count(), Form1::maxEntries);
}

// A playlist that is none, or names nothing there is, adds nothing and says why; the files
// dropped with it are taken as ever.
void PlaylistDropTest::badPlaylistsSaySo() {
    const QByteArray clip = m_root + "/e.mp4";
    QVERIFY(testsupport::makeTinyClip(QFile::decodeName(clip)));
    const QByteArray song = m_root + "/song.m3u";
    QVERIFY(writeFile(song, QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00\xff\xfb", 12)));
    const QByteArray self = m_root + "/self.m3u8";
    QVERIFY(writeFile(self, "self.m3u8\n" + m_root + "\n"));
    const QByteArray empty = m_root + "/empty.pls";
    QVERIFY(writeFile(empty, "[playlist]\nNumberOfEntries=0\n"));

    Program program;
    program.drop({urlOf(song), urlOf(clip)});
    QTRY_COMPARE(program.label(), QStringLiteral("song.m3u はプレイリストとして読めません"));
    QCOMPARE(program.entries(), QStringList{QFile::decodeName(clip)});
    program.drop({urlOf(self)});
    QTRY_COMPARE(
        program.label(),
        QStringLiteral("フォルダなど 1 件、入れ子のプレイリスト 1 件を追加できませんでした"));
    program.drop({urlOf(empty)});
    QTRY_COMPARE(program.label(), Form1::nothingToPlay);
    QCOMPARE(program.entries(), QStringList{QFile::decodeName(clip)});
}

void PlaylistDropTest::cleanupTestCase() {
    // Names of bytes that are not UTF-8 are removed with the system's own call.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_temp.path()});
}

QTEST_MAIN(PlaylistDropTest)
#include "tst_playlistdrop.moc"
