// Whatever a user drops on the list or does with the windows, the real program keeps working:
// odd names play as the file they name or are refused with a message while the run goes on,
// nothing reaches the network or opens other files, long runs end as they should (random use
// is in tst_randomuse).
// Needs the X server and ffmpeg (it makes its own tiny clips).
#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/MakeClip.h"
#include "support/OpenWatch.h"
#include "support/RecordedProgram.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <malloc.h>
#include <unistd.h>

namespace {

using Program = testsupport::RecordedProgram;
using testsupport::makeClip;
using testsupport::media;
using testsupport::OpenWatch;

const QString playingSuffix = QStringLiteral("を再生中");
const QString ended = QStringLiteral("再生終了");

// Resident memory once the allocator has handed back what it keeps free for reuse: what is
// left is what the process holds.
qint64 residentBytes() {
    ::malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class FaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void droppedNames_data();
    void droppedNames();
    void audioFormatsInOneRun();
    void longRunHalfUnplayable();

private:
    QString tempPath(const QString &name) const { return m_temp.filePath(name); }

    QTemporaryDir m_temp;
    QString m_tiny;  // two frames of video (a single frame would be shown for a second as a still)
    QString m_short; // 0.4 s of video
};

void FaultTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    m_tiny = tempPath(QStringLiteral("tiny.mp4"));
    QVERIFY(testsupport::makeTinyClip(m_tiny));
    m_short = tempPath(QStringLiteral("short.mp4"));
    QVERIFY(makeClip(m_short, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.4",
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
}

// Each name is dropped as the first of two entries; a run from it has to reach the second.
void FaultTest::droppedNames_data() {
    QTest::addColumn<QString>("name"); // below the test's directory; PORT: the listener's port
    // How the file is made: "clip" a copy of a clip, "link" a symbolic link to one, or the text
    // of a playlist (%1 an address on the listener, %2 a clip that must not be opened).
    QTest::addColumn<QString>("content");
    // What happens between the drop and the run: "delete", "lock" (no read permission).
    QTest::addColumn<QString>("afterDrop");
    QTest::addColumn<bool>("plays");

    const QString clip = QStringLiteral("clip");
    QTest::newRow("spaces") << "a  b c .mp4" << clip << QString() << true;
    QTest::newRow("Japanese") << "日本語の動画　テスト.mp4" << clip << QString() << true;
    QTest::newRow("percent") << "100%25 %s%n %.mp4" << clip << QString() << true;
    QTest::newRow("hash") << "#1 #x.mp4" << clip << QString() << true;
    QTest::newRow("quotes") << "it's \"q\" `x`.mp4" << clip << QString() << true;
    QTest::newRow("newline") << "line\nbreak.mp4" << clip << QString() << true;
    QTest::newRow("leading dash") << "-fs --start=0.9" << clip << QString() << true;
    QTest::newRow("http:// and --")
        << "http://127.0.0.1:PORT/--x --y.mp4" << clip << QString() << true;
    // Sixteen directories of 82 three-byte characters and the file: about 4000 bytes in all.
    QTest::newRow("4000-byte path")
        << (QString(82, QChar(u'長')) + QLatin1Char('/')).repeated(16) + QStringLiteral("x.mp4")
        << clip << QString() << true;
    QTest::newRow("symlink") << "link.mp4" << QStringLiteral("link") << QString() << true;
    QTest::newRow("deleted after the drop")
        << "deleted.mp4" << clip << QStringLiteral("delete") << false;
    // Root reads the file anyway, and then it plays.
    QTest::newRow("unreadable after the drop")
        << "locked.mp4" << clip << QStringLiteral("lock") << (::geteuid() == 0);
    // Other unplayable kinds (zero bytes, text, a directory, .m3u, .pls, .edl) are refused by
    // the component itself: see tst_mpvcomponent. These two reach the engine's own readers (a
    // dropped playlist named as one is read by the program itself: see tst_playlistdrop).
    QTest::newRow("m3u8 playlist named as a film")
        << "playlist.mp4"
        << QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n%1\n"
                          "#EXTINF:1,\n%2\n#EXT-X-ENDLIST\n")
        << QString() << false;
    QTest::newRow("cue sheet") << "sheet.cue"
                               << QStringLiteral("FILE \"%2\" WAVE\n  TRACK 01 AUDIO\n"
                                                 "    INDEX 01 00:00:00\n"
                                                 "FILE \"%1\" WAVE\n  TRACK 02 AUDIO\n"
                                                 "    INDEX 01 00:00:00\n")
                               << QString() << false;
}

void FaultTest::droppedNames() {
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, afterDrop);
    QFETCH(bool, plays);

    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString port = QString::number(listener.serverPort());

    // A clip nothing should open, in a directory of its own.
    QTemporaryDir baitDir(tempPath(QStringLiteral("bait-XXXXXX")));
    QVERIFY(baitDir.isValid());
    const QString bait = baitDir.filePath(QStringLiteral("bait.mp4"));
    QVERIFY(QFile::copy(m_tiny, bait));

    QTemporaryDir dir(tempPath(QStringLiteral("row-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QLatin1Char('/') + QString(name).replace("PORT", port);
    QVERIFY(QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)));
    if (content == QStringLiteral("clip")) {
        QVERIFY(QFile::copy(m_short, path));
    } else if (content == QStringLiteral("link")) {
        QVERIFY(QFile::link(m_short, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString address = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(port);
        QVERIFY(file.write(content.arg(address, bait).toUtf8()) > 0);
    }
    const QString next = m_tiny;

    Program program;
    OpenWatch opens(baitDir.path());
    QVERIFY(opens.isValid());
    // The URL a file manager sends: the name percent-encoded, nothing else touched.
    QUrl url(QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")),
             QUrl::StrictMode);
    QVERIFY2(url.isValid() && url.toLocalFile() == path, qPrintable(url.errorString()));
    program.drop({url, QUrl::fromLocalFile(next)});
    QCOMPARE(program.entries(), (QStringList{path, next}));

    if (afterDrop == QStringLiteral("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (afterDrop == QStringLiteral("lock")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 15000);

    QCOMPARE(program.started, (QStringList{path + playingSuffix, next + playingSuffix}));
    QCOMPARE(program.refusedAtStart, (QList<bool>{!plays, false}));
    if (plays) {
        // 0.4 s of video: the engine played that very file, not something it named. Its own
        // length, not the time between reports: a busy machine can hold up the first report.
        QVERIFY2(program.durations.at(0) > 0.3, QByteArray::number(program.durations.at(0)));
    }
    QTest::qWait(300); // a late fetch or open would show now
    QVERIFY(!listener.hasPendingConnections());
    QCOMPARE(opens.opened(), QStringList());
    QCOMPARE(program.label(), ended);
}

// Sample rates and channel layouts change from entry to entry; with no sound device each entry
// still lasts its own length and the run does not stall at a change.
void FaultTest::audioFormatsInOneRun() {
    struct Variant {
        const char *name;
        int rate;
        const char *layout;
        double seconds;
        const char *codec;
    };
    const Variant variants[] = {
        {"a.mp3", 44100, "stereo", 0.6, "libmp3lame"}, {"b.ogg", 48000, "mono", 1.0, "libvorbis"},
        {"c.flac", 44100, "5.1", 0.6, "flac"},         {"d.wav", 48000, "stereo", 1.0, "pcm_s16le"},
        {"e.wav", 22050, "mono", 0.6, "pcm_s16le"},    {"f.flac", 96000, "quad", 0.6, "flac"},
        {"g.mp3", 44100, "mono", 1.0, "libmp3lame"},
    };
    QStringList paths;
    QList<double> seconds;
    for (const Variant &v : variants) {
        const QString path = tempPath(QString::fromLatin1(v.name));
        const QString source = QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                                   .arg(v.rate)
                                   .arg(v.seconds);
        const QString format = QStringLiteral("aformat=channel_layouts=%1").arg(v.layout);
        QVERIFY(makeClip(path, {"-f", "lavfi", "-i", source, "-af", format, "-c:a",
                                QString::fromLatin1(v.codec)}));
        paths.append(path);
        seconds.append(v.seconds);
    }

    Program program;
    program.dropFiles(paths);
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 20000);

    QCOMPARE(program.started.size(), paths.size());
    QCOMPARE(program.refusedAtStart, QList<bool>(paths.size(), false));
    QStringList lasted;
    for (qsizetype i = 0; i + 1 < paths.size(); ++i) {
        const qint64 ms = program.startTimes.at(i + 1) - program.startTimes.at(i);
        lasted.append(QString::number(ms));
        const auto length = static_cast<qint64>(seconds.at(i) * 1000);
        // With the sound output kept open across the run (it opens with the first file), the
        // first entry's reports measure up to 0.4 s short of its length; the others keep to
        // theirs. That no sound is lost is checked where it is heard (tst_sound).
        QVERIFY2(ms > length - 450 && ms < length + 700,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(paths.at(i)).arg(ms)));
    }
    qInfo("entries lasted %s ms", qPrintable(lasted.join(QLatin1Char(' '))));
}

// 500 entries, every other one unplayable: the run reaches its end and gives its memory back.
void FaultTest::longRunHalfUnplayable() {
    QTemporaryDir dir(tempPath(QStringLiteral("long-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("text.mp4"));
    QVERIFY(QFile::copy(media("text.txt"), text));
    // A folder is no entry (a dropped one stands for its media): a link to nothing takes its
    // place among the kinds the component refuses.
    const QString dangling = dir.filePath(QStringLiteral("dangling.mp4"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    const QStringList refused{text, media("empty.mp4"), dangling,
                              dir.filePath(QStringLiteral("missing.mp4"))};
    QStringList entries;
    for (int i = 0; i < 250; ++i) {
        const QString clip = dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        QVERIFY(QFile::link(m_tiny, clip));
        entries << clip << refused.at(i % refused.size());
    }

    Program program;
    // Warm up with a short run of the same kind: the first entries load decoders, scalers and
    // fonts, and start the engine's threads and their memory pools, for good.
    program.dropFiles(entries.first(24));
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 10000);
    program.form1.List1->clear();

    program.dropFiles(entries);
    program.form1.List1->setCurrentRow(0);
    const qsizetype warmUp = program.started.size();
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    // Measured again half-way: a leak grows in both halves, while the engine or the allocator
    // may take a block of memory once, for good, in either of them.
    QTRY_VERIFY_WITH_TIMEOUT(program.started.size() >= warmUp + 250, 120000);
    const qint64 halfWay = residentBytes();
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 240000);
    const qint64 took = clock.elapsed();
    const qint64 after = residentBytes();

    QCOMPARE(program.started.size(), warmUp + 500);
    QCOMPARE(program.form1.List1->currentRow(), 499);
    QCOMPARE(program.refusedAtStart.mid(warmUp).count(true), 250);
    const qint64 firstKiB = (halfWay - before) / 1024;
    const qint64 secondKiB = (after - halfWay) / 1024;
    qInfo("500 entries in %lld ms; resident %lld KiB before, %+lld KiB, then %+lld KiB", took,
          before / 1024, firstKiB, secondKiB);
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory sits in the sanitizer's quarantine: the figures say nothing here.
#else
    // 5 MiB over 250 entries: a leak of 20 KiB an entry fails, as before over the whole run.
    QVERIFY2(std::min(firstKiB, secondKiB) < 5 * 1024,
             qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(firstKiB).arg(secondKiB)));
#endif
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    FaultTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
