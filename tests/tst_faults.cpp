// Whatever a user drops on the list or does with the windows, the real program keeps working:
// odd names play as the file they name or are refused with a message while the run goes on,
// nothing reaches the network or opens other files, long and random runs end as they should.
// Needs the X server and ffmpeg (it makes its own tiny clips).
#include "app/Varnopi.h"
#include "player/MediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/DropSimulation.h"
#include "support/PlayerMessage.h"
#include "support/RunState.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <malloc.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using testsupport::media;

const QString playingSuffix = QStringLiteral("を再生中");
const QString ended = QStringLiteral("再生終了");

// Makes a clip with ffmpeg; the arguments go between the inputs and the output file.
bool makeClip(const QString &path, const QStringList &args) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                             QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")} +
                     args + QStringList{path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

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

// Counts the files opened in one directory (not below it) while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const QString &dir)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN);
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // The names opened since the last call.
    QStringList opened() {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                return names;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                names.append(event->len > 0 ? QFile::decodeName(event->name)
                                            : QStringLiteral("(the directory)"));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

// The whole program in this process, with what the user saw at each report.
struct Program {
    Form1 form1{varnopi::engineComponentFactory()};
    QList<std::int32_t> states; // every reported new state
    QStringList transitions;    // the last few reports, "old>new"
    QStringList started;        // Label1 at each report of running
    QList<bool> refusedAtStart; // the "cannot play" message showing at that report
    QList<qint64> startTimes;   // ms since the program was made
    qint64 lastReport = 0;
    QElapsedTimer clock;

    Program() {
        clock.start();
        form1.show();
        QObject::connect(
            &component(), &MediaComponent::StateChange, &form1,
            [this](std::int32_t oldState, std::int32_t newState) {
                states.append(newState);
                transitions.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
                if (transitions.size() > 8) {
                    transitions.removeFirst();
                }
                lastReport = clock.elapsed();
                if (newState == MediaComponent::Running && oldState != MediaComponent::Paused) {
                    started.append(form1.Label1->text());
                    refusedAtStart.append(messageShowing());
                    startTimes.append(lastReport);
                }
            });
    }

    MediaComponent &component() { return form1.player().ActiveMovie1(); }
    QString label() const { return form1.Label1->text(); }

    bool messageShowing() { return testsupport::unplayableMessage(component()) != nullptr; }

    QStringList entries() const {
        QStringList texts;
        for (int row = 0; row < form1.List1->count(); ++row) {
            texts.append(form1.List1->item(row)->text());
        }
        return texts;
    }

    void drop(const QList<QUrl> &urls) { testsupport::dropUrls(form1.List1->viewport(), urls); }
    void dropFiles(const QStringList &paths) {
        testsupport::dropFiles(form1.List1->viewport(), paths);
    }
    bool runClosed() const { return testsupport::runClosed(form1); }
};

} // namespace

class FaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void droppedNames_data();
    void droppedNames();
    void audioFormatsInOneRun();
    void longRunHalfUnplayable();
    void randomUse();

private:
    QString tempPath(const QString &name) const { return m_temp.filePath(name); }

    QTemporaryDir m_temp;
    QString m_tiny;  // two frames of video (a single frame would be shown for a second as a still)
    QString m_short; // 0.4 s of video
};

void FaultTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    m_tiny = tempPath(QStringLiteral("tiny.mp4"));
    QVERIFY(makeClip(m_tiny, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=50:duration=0.04",
                              "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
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
    // the component itself: see tst_mpvcomponent. These two reach the engine's own readers.
    QTest::newRow("m3u8 playlist")
        << "list.m3u8"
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
    const qint64 firstLasted = program.startTimes.at(1) - program.startTimes.at(0);
    if (plays) {
        // 0.4 s of video: the engine played that very file, not something it named.
        QVERIFY2(firstLasted > 300, QByteArray::number(firstLasted).constData());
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
        QVERIFY2(ms > length - 150 && ms < length + 700,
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
    const QStringList refused{text, media("empty.mp4"), media("directory.mp4"),
                              dir.filePath(QStringLiteral("missing.mp4"))};
    QStringList entries;
    for (int i = 0; i < 250; ++i) {
        const QString clip = dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        QVERIFY(QFile::link(m_tiny, clip));
        entries << clip << refused.at(i % refused.size());
    }

    Program program;
    // Warm up with a short run of the same kind: the first entries load decoders, shaders and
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

// A thousand clicks, double-clicks, drops, keys and button presses at random moments.
void FaultTest::randomUse() {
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
        QVERIFY(QFile::link(m_tiny, clip));
        pool.append(clip);
    }
    pool << media("video-silent.mp4") << media("audio-44100.mp3") << media("text.txt")
         << dir.filePath(QStringLiteral("missing.mp4"));

    Program program;
    Form1 &form1 = program.form1;
    program.dropFiles(pool);
    form1.List1->setCurrentRow(0);
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    QStringList done; // the last actions, for the failure message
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
                QTest::mouseClick(button, Qt::LeftButton);
            }
            break;
        }
        case 8:
            if (random.bounded(8) == 0) {
                action = QStringLiteral("close player");
                form1.player().close();
            }
            break;
        default:
            break; // just wait
        }
        if (!action.isEmpty()) {
            done.append(action);
            if (done.size() > 12) {
                done.removeFirst();
            }
        }
        QTest::qWait(static_cast<int>(random.bounded(25)));

        const int selected = form1.List1->currentRow();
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
    if (playable < 0) {
        program.dropFiles({pool.at(0)});
        playable = form1.List1->count() - 1;
    }
    form1.player().show();
    form1.List1->scrollToItem(form1.List1->item(playable));
    const qsizetype reportsBefore = program.states.size();
    QTest::mouseDClick(form1.List1->viewport(), Qt::LeftButton, {}, entryPoint(playable));
    done.append(QStringLiteral("(final) double-click %1").arg(playable));
    QTRY_VERIFY2_WITH_TIMEOUT(program.states.indexOf(MediaComponent::Running, reportsBefore) >= 0,
                              qPrintable(state()), 10000);
    settle();
    QVERIFY2(program.states.last() == MediaComponent::Stopped && program.runClosed(),
             qPrintable(state()));
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    FaultTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
