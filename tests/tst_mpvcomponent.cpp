// The real component against the real engine, on tiny media files: the reports the sequencing
// relies on, the size it takes, files it must refuse and teardown (keys, volume and full screen
// are in tst_playerinput). Needs an X server and the files of make-media.sh.

#include "engine/MpvComponent.h"
#include "support/ComponentRig.h"
#include "support/ComponentScript.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using testsupport::kBarOnly;
using testsupport::kVideo;
using testsupport::kWidePixels;
using testsupport::media;
using testsupport::Rig;

// A phone's clip of 400x300, flagged to be shown turned by a quarter.
const QSize kTurned(300, 400 + 28);

} // namespace

class TestMpvComponent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playsToTheEnd_data();
    void playsToTheEnd();
    void sequences_data();
    void sequences();
    void advanceFromTheEndReport();
    void runWithUpcomingFiles();
    void wrongUpcoming_data();
    void wrongUpcoming();
    void playsBeforeTheWindowIsShown();
    void unplayable_data();
    void unplayable();
    void destroyedWhilePlaying_data();
    void destroyedWhilePlaying();

private:
    QTemporaryDir m_temp;
};

void TestMpvComponent::playsToTheEnd_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("copyAs"); // played from a copy with this name, if set
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shown"); // the window holding the component

    QTest::newRow("video with sound")
        << QStringLiteral("video-sound.mp4") << QString() << kVideo << true;
    QTest::newRow("video without sound")
        << QStringLiteral("video-silent.mp4") << QString() << kVideo << true;
    QTest::newRow("video, 3:2 pixels")
        << QStringLiteral("video-pixels-3x2.mp4") << QString() << kWidePixels << true;
    QTest::newRow("video turned by its flag")
        << QStringLiteral("video-turned-90.mp4") << QString() << kTurned << true;
    QTest::newRow("audio 44.1 kHz")
        << QStringLiteral("audio-44100.mp3") << QString() << kBarOnly << true;
    QTest::newRow("audio 48 kHz") << QStringLiteral("audio-48000.ogg") << QString() << kBarOnly
                                  << true;
    // Read as options, a command string or a URL, this name would not play this file.
    QTest::newRow("name like options and shell")
        << QStringLiteral("video-silent.mp4")
        << QStringLiteral("--start=0.9 ;$HOME 'q\" %20 日本語 http:x.mp4") << kVideo << true;
    // The engine waits for each frame to be taken: a window not shown must not hold it back.
    QTest::newRow("video, window hidden")
        << QStringLiteral("video-silent.mp4") << QString() << kVideo << false;
}

void TestMpvComponent::playsToTheEnd() {
    QFETCH(QString, file);
    QFETCH(QString, copyAs);
    QFETCH(QSize, size);
    QFETCH(bool, shown);

    QString path = media(file);
    if (!copyAs.isEmpty()) {
        QVERIFY(m_temp.isValid());
        const QString copy = m_temp.filePath(copyAs);
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        path = copy;
    }

    Rig rig(shown);
    QCOMPARE(rig.component->size(), kBarOnly); // before anything plays
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    const qint64 put = rig.clock.elapsed();
    rig.component->setFileName(path);
    QCOMPARE(rig.log(), QString()); // reports are never nested in the call

    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QCOMPARE(rig.sizes.at(0), size); // already fitted when the start is reported
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 10000);
    const qint64 played = rig.times.at(1) - rig.times.at(0);
    qInfo("%s: put to running %lld ms, running to end %lld ms, %lld frames drawn", qPrintable(file),
          static_cast<long long>(rig.times.at(0) - put), static_cast<long long>(played),
          static_cast<long long>(frames.count()));
    // One second of media, played at its own pace (silently without a sound device). The
    // engine reports the end of sound while its last ~0.4 s still drain (the next file waits
    // for them); a file it could not play would end at once.
    QVERIFY2(played >= 450 && played < 5000, QByteArray::number(played).constData());
    QCOMPARE(rig.message(), nullptr);
    if (size != kBarOnly) {
        QCOMPARE(frames.count() > 0, shown);
    }
    QCOMPARE(rig.component->size(), size); // kept after the end for the window to read
}

void TestMpvComponent::sequences_data() {
    QTest::addColumn<QString>("script");

    // One end: the replaced file's is not it.
    QTest::newRow("replace while running") << QStringLiteral(
        "put video-sound.mp4; reports 0>2; wait 300; put video-pixels-3x2.mp4;"
        "reports 0>2 2>2; size 1 wide; reports 0>2 2>2 2>0; wait 500; now 0>2 2>2 2>0");
    // The second file's size: the first never started.
    QTest::newRow("replace before start")
        << QStringLiteral("exposed; put video-sound.mp4; put video-pixels-3x2.mp4; reports 0>2 2>0;"
                          "size 0 wide; wait 500; now 0>2 2>0");
    // Paused for longer than the file: it does not end; stopped: no second end at its end.
    QTest::newRow("pause, run, stop") << QStringLiteral(
        "put video-sound.mp4; reports 0>2; pause; reports 0>2 2>1; wait 1500; now 0>2 2>1;"
        "run; reports 0>2 2>1 1>2; stop; reports 0>2 2>1 1>2 2>0; wait 1500;"
        "now 0>2 2>1 1>2 2>0");
    // The engine's pause must not stick to the next file.
    QTest::newRow("stop paused") << QStringLiteral(
        "put video-silent.mp4; reports 0>2; pause; stop; reports 0>2 2>1 1>0;"
        "put video-silent.mp4; reports 0>2 2>1 1>0 0>2 2>0");
    // Only the program puts files: nothing plays again unasked, seen or not.
    QTest::newRow("run after the end plays nothing")
        << QStringLiteral("put audio-44100.mp3; reports 0>2 2>0; run; wait 1500; now 0>2 2>0");
    // The replaced file would have ended by the time the refused one's message is checked.
    QTest::newRow("unplayable replacing running") << QStringLiteral(
        "put video-sound.mp4; reports 0>2; put text.txt; reports 0>2 2>2 2>0; wait 1200;"
        "now 0>2 2>2 2>0; message shown; put video-silent.mp4; reports 0>2 2>2 2>0 0>2;"
        "message none; size 3 video");
    // The picture played hidden ahead of the first file is never told, and a file put while it
    // plays replaces it; once a file was put, the hint must not replace that file.
    QTest::newRow("picture rehearsed first")
        << QStringLiteral("prepare; wait 800; now; untitled; current bar; put video-silent.mp4;"
                          "reports 0>2 2>0; size 0 video; wait 300; now 0>2 2>0");
    QTest::newRow("put while rehearsing")
        << QStringLiteral("prepare; put video-silent.mp4; reports 0>2 2>0; size 0 video;"
                          "wait 300; now 0>2 2>0");
    QTest::newRow("hint after a put") << QStringLiteral(
        "put video-sound.mp4; reports 0>2; prepare; wait 300; now 0>2; stop; reports 0>2 2>0");
    QTest::newRow("nothing without a file") << QStringLiteral(
        "exposed; fullscreen; put -; pause; run; stop; run; wait 500; now; windowed;"
        "current bar");
}

void TestMpvComponent::sequences() {
    QFETCH(QString, script);
    testsupport::ComponentScript().run(script);
}

void TestMpvComponent::advanceFromTheEndReport() {
    // What a continuous run does: the next file is put from inside the handler of the 2>0.
    Rig rig;
    const QStringList files{QStringLiteral("video-sound.mp4"), QStringLiteral("audio-48000.ogg"),
                            QStringLiteral("video-silent.mp4")};
    qsizetype next = 1;
    QObject::connect(rig.component, &MediaComponent::StateChange, rig.component,
                     [&](std::int32_t, std::int32_t newState) {
                         if (newState == MediaComponent::Stopped && next < files.size()) {
                             rig.component->setFileName(media(files.at(next++)));
                         }
                     });
    rig.component->setFileName(media(files.at(0)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0 0>2 2>0 0>2 2>0"), 20000);
    QCOMPARE(rig.sizes.at(2), kBarOnly);
    QCOMPARE(rig.sizes.at(4), kVideo);
    qInfo("end to running of the next: %lld ms, %lld ms",
          static_cast<long long>(rig.times.at(2) - rig.times.at(1)),
          static_cast<long long>(rig.times.at(4) - rig.times.at(3)));
}

void TestMpvComponent::runWithUpcomingFiles() {
    // A run as the player window drives it: at each start the next file is named, at each end it
    // is put. Sound and video mixed, a phone's clip turned by its flag (the files after it are
    // not), a file the engine refuses and one deleted once it was named; what starts is what was
    // put, each once, in order.
    QVERIFY(m_temp.isValid());
    const QString doomed = m_temp.filePath(QStringLiteral("deleted-once-named.mp4"));
    QFile::remove(doomed);
    QVERIFY(QFile::copy(media(QStringLiteral("video-silent.mp4")), doomed));
    const QStringList files{
        media(QStringLiteral("video-sound.mp4")),      media(QStringLiteral("video-turned-90.mp4")),
        media(QStringLiteral("audio-48000.ogg")),      media(QStringLiteral("text.txt")),
        media(QStringLiteral("video-pixels-3x2.mp4")), doomed,
        media(QStringLiteral("audio-44100.mp3")),      media(QStringLiteral("video-silent.mp4"))};
    const auto size = [](QSize s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    };
    const QStringList expected{size(kVideo),      size(kTurned),
                               size(kBarOnly),    QStringLiteral("形式を認識できません"),
                               size(kWidePixels), QStringLiteral("ファイルが見つかりません"),
                               size(kBarOnly),    size(kVideo)};

    Rig rig;
    qsizetype current = 0;
    QStringList started; // at each start: the size taken, or the reason shown
    QObject::connect(
        rig.component, &MediaComponent::StateChange, rig.component,
        [&](std::int32_t, std::int32_t newState) {
            if (newState == MediaComponent::Running) {
                const QLabel *message = rig.message();
                started.append(message != nullptr ? message->text().section(QLatin1Char('\n'), 2)
                                                  : size(rig.component->size()));
                const QString next = files.value(current + 1);
                rig.component->setUpcomingFileName(next);
                if (next == doomed) {
                    QVERIFY(QFile::remove(doomed));
                }
            } else if (newState == MediaComponent::Stopped && ++current < files.size()) {
                rig.component->setFileName(files.at(current));
            }
        });
    rig.component->setFileName(files.at(0));
    const QString everyEntry = QStringList(files.size(), QStringLiteral("0>2 2>0")).join(' ');
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), everyEntry, 30000);
    QCOMPARE(started, expected);
    QTest::qWait(500);
    QCOMPARE(rig.log(), everyEntry);
}

void TestMpvComponent::wrongUpcoming_data() {
    QTest::addColumn<QString>("named");   // at the start of the first file
    QTest::addColumn<QString>("renamed"); // while it plays; "-": left as it was
    QTest::addColumn<QString>("put");     // at its end; empty: nothing
    QTest::addColumn<QSize>("size");      // of the file put, at its start

    // The first file has no sound: nothing to play out keeps the engine from going on at once.
    // The file named is three seconds long and far larger than the screen.
    const QString big = QStringLiteral("video-3000x2000.mp4");
    const QString audio = QStringLiteral("audio-44100.mp3");
    QTest::newRow("named and put") << QStringLiteral("video-pixels-3x2.mp4") << QStringLiteral("-")
                                   << QStringLiteral("video-pixels-3x2.mp4") << kWidePixels;
    QTest::newRow("another put") << big << QStringLiteral("-") << audio << kBarOnly;
    QTest::newRow("renamed, the new one put") << big << audio << audio << kBarOnly;
    QTest::newRow("renamed, the old one put") << audio << big << audio << kBarOnly;
    QTest::newRow("nothing put") << big << QStringLiteral("-") << QString() << QSize();
    QTest::newRow("withdrawn, nothing put") << big << QString() << QString() << QSize();
}

void TestMpvComponent::wrongUpcoming() {
    QFETCH(QString, named);
    QFETCH(QString, renamed);
    QFETCH(QString, put);
    QFETCH(QSize, size);

    Rig rig;
    // How far the bar went since the last end: whatever the engine played after it.
    auto *slider = rig.component->findChild<QSlider *>(QStringLiteral("Seek"));
    QVERIFY(slider != nullptr);
    int sinceTheEnd = 0;
    QObject::connect(slider, &QSlider::valueChanged, rig.component,
                     [&](int value) { sinceTheEnd = std::max(sinceTheEnd, value); });
    QObject::connect(rig.component, &MediaComponent::StateChange, rig.component,
                     [&](std::int32_t, std::int32_t newState) {
                         if (newState == MediaComponent::Stopped) {
                             sinceTheEnd = 0;
                         }
                         if (rig.reports.size() == 1) {
                             rig.component->setUpcomingFileName(media(named));
                         } else if (rig.reports.size() == 2 && !put.isEmpty()) {
                             rig.component->setFileName(media(put));
                         }
                     });
    rig.component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    if (renamed != QStringLiteral("-")) {
        QTest::qWait(200);
        rig.component->setUpcomingFileName(renamed.isEmpty() ? QString() : media(renamed));
    }

    const QString reports =
        put.isEmpty() ? QStringLiteral("0>2 2>0") : QStringLiteral("0>2 2>0 0>2 2>0");
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), reports, 10000);
    if (!put.isEmpty()) {
        QCOMPARE(rig.sizes.at(2), size); // the engine's own size of what plays: the file put
    }
    QTest::qWait(1500); // time enough to start and play some of the file named
    QCOMPARE(rig.log(), reports);
    QCOMPARE(sinceTheEnd, 0);
    QCOMPARE(slider->value(), 0);

    if (put.isEmpty()) {
        // Put later, the file named plays as any other.
        rig.component->setFileName(media(named));
        QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0 0>2"), 10000);
        QVERIFY(rig.sizes.at(2) != kBarOnly);
    }
}

void TestMpvComponent::playsBeforeTheWindowIsShown() {
    // Nothing waits for the window: the picture appears when it is shown, while playing.
    Rig rig(false);
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QCOMPARE(rig.sizes.at(0), kVideo);
    QVERIFY(frames.isEmpty());
    rig.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);
    rig.component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 5000);
}

void TestMpvComponent::unplayable_data() {
    QTest::addColumn<QString>("file");
    // If set, the test writes the file with this text: %1 is an http:// address on a port
    // that must see no connection, %2 a local media file that must not play.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");

    const QString unknownFormat = QStringLiteral("形式を認識できません"); // the engine's refusal
    const QString m3u = QStringLiteral("#EXTM3U\n%1\n%2\n");
    QTest::newRow("missing") << media(QStringLiteral("no-such-file.mp4")) << QString()
                             << QStringLiteral("ファイルが見つかりません");
    QTest::newRow("directory") << media(QStringLiteral("directory.mp4")) << QString()
                               << QStringLiteral("通常のファイルではありません");
    QTest::newRow("zero bytes") << media(QStringLiteral("empty.mp4")) << QString()
                                << QStringLiteral("ファイルが空です");
    QTest::newRow("relative name") << QStringLiteral("video-sound.mp4") << QString()
                                   << QStringLiteral("絶対パスではありません");
    QTest::newRow("text") << media(QStringLiteral("text.txt")) << QString() << unknownFormat;
    QTest::newRow("m3u playlist") << QStringLiteral("playlist.m3u") << m3u << unknownFormat;
    QTest::newRow("playlist named .mp4") << QStringLiteral("playlist.mp4") << m3u << unknownFormat;
    QTest::newRow("pls playlist") << QStringLiteral("playlist.pls")
                                  << QStringLiteral(
                                         "[playlist]\nFile1=%1\nFile2=%2\nNumberOfEntries=2\n")
                                  << unknownFormat;
    QTest::newRow("edit list") << QStringLiteral("timeline.edl")
                               << QStringLiteral("# mpv EDL v0\n%2\n%1\n") << unknownFormat;
}

void TestMpvComponent::unplayable() {
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, reason);

    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QString path = file;
    if (!content.isEmpty()) {
        QVERIFY(m_temp.isValid());
        path = m_temp.filePath(file);
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString address = QStringLiteral("http://127.0.0.1:%1/x").arg(listener.serverPort());
        written.write(content.arg(address, media(QStringLiteral("video-sound.mp4"))).toUtf8());
    }

    Rig rig;
    rig.component->setFileName(path);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 10000);

    QLabel *message = rig.message();
    QVERIFY(message != nullptr);
    QVERIFY2(message->text().contains(QFileInfo(path).fileName()), qPrintable(message->text()));
    QVERIFY2(message->text().endsWith(reason), qPrintable(message->text()));
    // The component grew to show it, above its bar.
    QCOMPARE(rig.sizes.at(0), rig.component->size());
    QVERIFY(message->height() >= message->sizeHint().height());
    QCOMPARE(message->geometry().bottom() + 1 + 28, rig.component->height());

    QTest::qWait(1500); // time enough to fetch the address or play the local entry
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>0"));
    QVERIFY(!listener.hasPendingConnections());
}

void TestMpvComponent::destroyedWhilePlaying_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("loading") << QStringLiteral("loading");
    QTest::newRow("running") << QStringLiteral("running");
    QTest::newRow("paused") << QStringLiteral("paused");
    QTest::newRow("with the window") << QStringLiteral("window");
}

void TestMpvComponent::destroyedWhilePlaying() {
    QFETCH(QString, when);

    auto rig = std::make_unique<Rig>();
    QVERIFY(QTest::qWaitForWindowExposed(&rig->window));
    QStringList delivered;
    QObject::connect(rig->component, &MediaComponent::StateChange, &rig->window,
                     [&delivered](std::int32_t o, std::int32_t n) {
                         delivered.append(QStringLiteral("%1>%2").arg(o).arg(n));
                     });
    rig->component->setFileName(media(QStringLiteral("video-sound.mp4")));
    if (when != QStringLiteral("loading")) {
        QTRY_COMPARE_WITH_TIMEOUT(rig->log(), QStringLiteral("0>2"), 10000);
    }
    if (when == QStringLiteral("paused")) {
        rig->component->pause(); // its report is queued when the component goes
    }
    const QStringList before = delivered;
    if (when == QStringLiteral("window")) {
        rig.reset();
    } else {
        delete rig->component.data();
    }
    QTest::qWait(300);
    QCOMPARE(delivered, before); // nothing reported from the teardown
}

QTEST_MAIN(TestMpvComponent)

#include "tst_mpvcomponent.moc"
