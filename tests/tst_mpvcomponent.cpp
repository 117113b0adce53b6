// The real component against the real engine, on tiny media files: the reports the sequencing
// relies on, the size it takes, keys, full screen, files it must refuse and teardown.
// Needs an X server (and a window manager for full screen) and the files of make-media.sh.

#include "player/ControlBar.h"
#include "player/MediaFileCheck.h"
#include "player/MpvComponent.h"
#include "player/PlayerCodes.h"
#include "player/VolumeControl.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::media;

// A top-level window that, like the player window, fits itself to the component when it
// leaves full screen: it notes the component's size at that moment.
class Host : public QWidget {
public:
    QList<QSize> sizesOnLeavingFullScreen;

protected:
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && !isFullScreen()) {
            if (const auto *component = findChild<MpvComponent *>()) {
                sizesOnLeavingFullScreen.append(component->size());
            }
        }
    }
};

// The window holding the component, and what the component reported, with the component's
// size at each report (the window fits itself to it when a report arrives).
struct Rig {
    Host window;
    QPointer<MpvComponent> component = new MpvComponent(&window);
    QStringList reports;
    QList<QSize> sizes;
    QList<qint64> times; // ms since the rig was made
    QList<std::int16_t> keys;
    QElapsedTimer clock;

    explicit Rig(bool show = true) {
        clock.start();
        window.resize(640, 480);
        QObject::connect(component, &MediaComponent::StateChange, component,
                         [this](std::int32_t oldState, std::int32_t newState) {
                             reports.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
                             sizes.append(component->size());
                             times.append(clock.elapsed());
                         });
        QObject::connect(component, &MediaComponent::KeyPress, component,
                         [this](std::int16_t code) { keys.append(code); });
        if (show) {
            window.show();
        }
    }

    QString log() const { return reports.join(QLatin1Char(' ')); }

    // The message the component shows for a file it cannot play, if any.
    QLabel *message() const {
        const auto labels = component->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (label->isVisible() && label->text().startsWith(QStringLiteral("再生できません"))) {
                return label;
            }
        }
        return nullptr;
    }
};

const QSize kVideo(320, 240 + 28);
const QSize kWidePixels(480, 240 + 28); // 320x240 at a pixel aspect of 3:2
const QSize kBarOnly(266, 28);

} // namespace

class TestMpvComponent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileCheck_data();
    void fileCheck();
    void playsToTheEnd_data();
    void playsToTheEnd();
    void replaceWhileRunning();
    void replaceBeforeStart();
    void advanceFromTheEndReport();
    void runWithUpcomingFiles();
    void wrongUpcoming_data();
    void wrongUpcoming();
    void pauseRunStop();
    void stopPaused();
    void runAfterTheEndPlaysAgain();
    void nothingWithoutAFile();
    void playsBeforeTheWindowIsShown();
    void unplayable_data();
    void unplayable();
    void unplayableReplacingRunning();
    void keysReachKeyPress_data();
    void keysReachKeyPress();
    void keysAndClicksOverTheVideo();
    void volumeReachesTheEngine_data();
    void volumeReachesTheEngine();
    void playerKeys();
    void fullScreen_data();
    void fullScreen();
    void fullScreenSoundOnly();
    void barClickJumps();
    void destroyedWhilePlaying_data();
    void destroyedWhilePlaying();

private:
    QTemporaryDir m_temp;
};

void TestMpvComponent::fileCheck_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QVERIFY(m_temp.isValid());
    const QString dir = m_temp.path();
    QVERIFY(
        QFile::link(media(QStringLiteral("video-silent.mp4")), dir + QStringLiteral("/to-file")));
    QVERIFY(QFile::link(dir + QStringLiteral("/nowhere"), dir + QStringLiteral("/dangling")));
    QVERIFY(QFile::link(media(QStringLiteral("directory.mp4")), dir + QStringLiteral("/to-dir")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/fifo")).constData(), 0600), 0);
    QFile locked(dir + QStringLiteral("/locked.mp4"));
    QVERIFY(locked.open(QIODevice::WriteOnly) && locked.write("x") == 1);
    locked.close();
    QVERIFY(locked.setPermissions(QFileDevice::Permissions()));

    const QString notAbsolute = QStringLiteral("絶対パスではありません");
    const QString missing = QStringLiteral("ファイルが見つかりません");
    const QString notRegular = QStringLiteral("通常のファイルではありません");

    QTest::newRow("media file") << media(QStringLiteral("video-sound.mp4")) << QString();
    QTest::newRow("symlink to a file") << dir + QStringLiteral("/to-file") << QString();
    QTest::newRow("relative") << QStringLiteral("video-sound.mp4") << notAbsolute;
    QTest::newRow("file URL") << QStringLiteral("file://") +
                                     media(QStringLiteral("video-sound.mp4"))
                              << notAbsolute;
    QTest::newRow("http URL") << QStringLiteral("http://127.0.0.1:9/x.mp4") << notAbsolute;
    QTest::newRow("Qt resource") << QStringLiteral(":/x.mp4") << notAbsolute;
    QTest::newRow("home shorthand") << QStringLiteral("~/x.mp4") << notAbsolute;
    QTest::newRow("missing") << dir + QStringLiteral("/missing.mp4") << missing;
    QTest::newRow("dangling symlink") << dir + QStringLiteral("/dangling") << missing;
    QTest::newRow("directory") << media(QStringLiteral("directory.mp4")) << notRegular;
    QTest::newRow("symlink to a directory") << dir + QStringLiteral("/to-dir") << notRegular;
    QTest::newRow("fifo") << dir + QStringLiteral("/fifo") << notRegular;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << notRegular;
    QTest::newRow("zero bytes") << media(QStringLiteral("empty.mp4"))
                                << QStringLiteral("ファイルが空です");
    QTest::newRow("unreadable") << dir + QStringLiteral("/locked.mp4")
                                << QStringLiteral("読み取れません");
}

void TestMpvComponent::fileCheck() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (reason == QStringLiteral("読み取れません") && ::geteuid() == 0) {
        QSKIP("root reads any file");
    }
    QCOMPARE(mediaFileProblem(path), reason);
}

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

void TestMpvComponent::replaceWhileRunning() {
    Rig rig;
    rig.component->setFileName(media(QStringLiteral("video-sound.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QTest::qWait(300);
    rig.component->setFileName(media(QStringLiteral("video-pixels-3x2.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>2"), 10000);
    QCOMPARE(rig.sizes.at(1), kWidePixels);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>2 2>0"), 10000);
    QTest::qWait(500);
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>2 2>0")); // one end: the replaced file's is not it
}

void TestMpvComponent::replaceBeforeStart() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFileName(media(QStringLiteral("video-sound.mp4")));
    rig.component->setFileName(media(QStringLiteral("video-pixels-3x2.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 10000);
    QCOMPARE(rig.sizes.at(0), kWidePixels); // the second file's: the first never started
    QTest::qWait(500);
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>0"));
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
    // is put. Sound and video mixed, a file the engine refuses and one deleted once it was
    // named; what starts is what was put, each once, in order.
    QVERIFY(m_temp.isValid());
    const QString doomed = m_temp.filePath(QStringLiteral("deleted-once-named.mp4"));
    QFile::remove(doomed);
    QVERIFY(QFile::copy(media(QStringLiteral("video-silent.mp4")), doomed));
    const QStringList files{media(QStringLiteral("video-sound.mp4")),
                            media(QStringLiteral("audio-48000.ogg")),
                            media(QStringLiteral("text.txt")),
                            media(QStringLiteral("video-pixels-3x2.mp4")),
                            doomed,
                            media(QStringLiteral("audio-44100.mp3")),
                            media(QStringLiteral("video-silent.mp4"))};
    const auto size = [](QSize s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    };
    const QStringList expected{size(kVideo),
                               size(kBarOnly),
                               QStringLiteral("形式を認識できません"),
                               size(kWidePixels),
                               QStringLiteral("ファイルが見つかりません"),
                               size(kBarOnly),
                               size(kVideo)};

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
    auto *slider = rig.component->findChild<QSlider *>();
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

void TestMpvComponent::pauseRunStop() {
    Rig rig;
    rig.component->setFileName(media(QStringLiteral("video-sound.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    rig.component->pause();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1"), 5000);
    QTest::qWait(1500); // longer than the file: paused means it does not end
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>1"));
    rig.component->run();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>2"), 5000);
    rig.component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>2 2>0"), 5000);
    QTest::qWait(1500);
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>1 1>2 2>0")); // no second end at the file's end
}

void TestMpvComponent::stopPaused() {
    Rig rig;
    rig.component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    rig.component->pause();
    rig.component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>0"), 5000);
    // The engine's pause must not stick to the next file.
    rig.component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>0 0>2 2>0"), 10000);
}

void TestMpvComponent::runAfterTheEndPlaysAgain() {
    Rig rig;
    rig.component->setFileName(media(QStringLiteral("audio-44100.mp3")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 10000);
    rig.component->run();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0 0>2 2>0"), 10000);
}

void TestMpvComponent::nothingWithoutAFile() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFullScreenMode(true);
    rig.component->setFileName(QString());
    rig.component->pause();
    rig.component->run();
    rig.component->stop();
    rig.component->run();
    QTest::qWait(500);
    QCOMPARE(rig.log(), QString());
    QVERIFY(!rig.window.isFullScreen());
    QCOMPARE(rig.component->size(), kBarOnly);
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

void TestMpvComponent::unplayableReplacingRunning() {
    Rig rig;
    rig.component->setFileName(media(QStringLiteral("video-sound.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    rig.component->setFileName(media(QStringLiteral("text.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>2 2>0"), 10000);
    QTest::qWait(1200); // the replaced file would have ended by now
    QCOMPARE(rig.log(), QStringLiteral("0>2 2>2 2>0"));
    QVERIFY(rig.message() != nullptr);

    rig.component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>2 2>0 0>2"), 10000);
    QCOMPARE(rig.message(), nullptr);
    QCOMPARE(rig.sizes.at(3), kVideo);
}

void TestMpvComponent::keysReachKeyPress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<std::int16_t>>("codes");

    QTest::newRow("navigation keys")
        << QStringLiteral("123")
        << QList<std::int16_t>{NavigationKey::Previous, NavigationKey::Same, NavigationKey::Next};
    QTest::newRow("letter and space") << QStringLiteral("a ") << QList<std::int16_t>{97, 32};
    QTest::newRow("kana") << QStringLiteral("あ") << QList<std::int16_t>{0x3042};
    // Outside the BMP: two UTF-16 units, each as a signed 16-bit code.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600")
                                    << QList<std::int16_t>{static_cast<std::int16_t>(0xD83D),
                                                           static_cast<std::int16_t>(0xDE00)};
}

void TestMpvComponent::keysReachKeyPress() {
    QFETCH(QString, text);
    QFETCH(QList<std::int16_t>, codes);

    Rig rig;
    // Exposed, not necessarily active: other tests may share the display and its focus.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    // A click anywhere in it gives the component the focus; nothing inside it takes the keys.
    const auto *time = rig.component->findChild<ControlBar *>()->findChild<QLabel *>();
    const QPoint spot = time->mapTo(rig.component.data(), time->rect().center());
    QTest::mouseClick(rig.component->childAt(spot), Qt::LeftButton, {},
                      rig.component->childAt(spot)->mapFrom(rig.component, spot));
    QCOMPARE(rig.window.focusWidget(), rig.component.data());
    const auto inner = rig.component->findChildren<QWidget *>();
    for (const QWidget *child : inner) {
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }

    // One key event per character, as typed; a character outside the BMP is one event too.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype units = text.at(at).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, rig.window.focusWidget(), Qt::Key_unknown,
                            text.mid(at, units), Qt::NoModifier);
        at += units;
    }
    QCOMPARE(rig.keys, codes);
    QCOMPARE(rig.log(), QString());
}

void TestMpvComponent::keysAndClicksOverTheVideo() {
    // Real pointer and keys through the X server: the video is a native window of its own, and
    // a click on it or a key typed with the pointer over it must still reach the component.
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);
    const auto xdotool = [](const QStringList &args) {
        return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
    };
    const auto clickAt = [&](QPoint global) {
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    };

    // Another window is active, as the playlist window is after a double-click on the list.
    QWidget other;
    other.setGeometry(rig.window.geometry().translated(rig.window.frameGeometry().width() + 20, 0));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QVERIFY(clickAt(rig.component->mapToGlobal(QPoint(160, 120)))); // the middle of the video
    QTRY_COMPARE(QApplication::focusWidget(), rig.component.data());
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("12")}));
    QTRY_COMPARE(rig.keys, (QList<std::int16_t>{NavigationKey::Previous, NavigationKey::Same}));

    // The bar below the video takes its clicks: its first button pauses.
    const auto *playPause = rig.component->findChild<ControlBar *>()->findChild<QToolButton *>();
    QVERIFY(playPause != nullptr);
    QVERIFY(clickAt(playPause->mapToGlobal(playPause->rect().center())));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1"), 5000);
    rig.component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>0"), 5000);
}

void TestMpvComponent::volumeReachesTheEngine_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QList<std::int16_t>>("keys");

    QTest::newRow("slider") << QStringLiteral("slider") << 40.0 << false << QList<std::int16_t>{};
    QTest::newRow("down twice") << QStringLiteral("down down") << 90.0 << false
                                << QList<std::int16_t>{};
    QTest::newRow("up stops at 100")
        << QStringLiteral("up") << 100.0 << false << QList<std::int16_t>{};
    QTest::newRow("wheel over the picture")
        << QStringLiteral("wheel") << 90.0 << false << QList<std::int16_t>{};
    QTest::newRow("mute button") << QStringLiteral("button") << 100.0 << true
                                 << QList<std::int16_t>{};
    // The character is still the program's, whatever the component does with it.
    QTest::newRow("m key") << QStringLiteral("m") << 100.0 << true << QList<std::int16_t>{109};
    QTest::newRow("m twice") << QStringLiteral("m m") << 100.0 << false
                             << QList<std::int16_t>{109, 109};
}

void TestMpvComponent::volumeReachesTheEngine() {
    QFETCH(QString, how);
    QFETCH(double, volume);
    QFETCH(bool, muted);
    QFETCH(QList<std::int16_t>, keys);

    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    const MpvComponent &engine = *rig.component;
    QCOMPARE(engine.engineDouble("volume"), std::optional<double>(100.0));

    auto *sound = rig.component->findChild<VolumeControl *>();
    auto *slider = sound->findChild<QSlider *>();
    auto *toggle = sound->findChild<QToolButton *>();
    QCOMPARE(slider->accessibleName(), QStringLiteral("音量"));
    QCOMPARE(toggle->accessibleName(), QStringLiteral("ミュート"));

    const QStringList steps = how.split(QLatin1Char(' '));
    for (const QString &step : steps) {
        if (step == QLatin1String("slider")) {
            slider->setValue(40); // as a drag or a click on the groove does
        } else if (step == QLatin1String("down")) {
            QTest::keyClick(rig.component.data(), Qt::Key_Down);
        } else if (step == QLatin1String("up")) {
            QTest::keyClick(rig.component.data(), Qt::Key_Up);
        } else if (step == QLatin1String("m")) {
            QTest::keyClick(rig.component.data(), Qt::Key_M, Qt::NoModifier);
        } else if (step == QLatin1String("button")) {
            QTest::mouseClick(toggle, Qt::LeftButton);
        } else if (step == QLatin1String("wheel")) {
            const QPoint middle(rig.component->width() / 2, rig.component->height() / 3);
            QWheelEvent turn(middle, rig.component->mapToGlobal(middle), QPoint(),
                             QPoint(0, -2 * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rig.component.data(), &turn);
        }
    }
    const auto engineVolume = [&engine] { return engine.engineDouble("volume").value_or(-1.0); };
    const auto engineMuted = [&engine] { return engine.engineFlag("mute").value_or(false); };
    QTRY_COMPARE_WITH_TIMEOUT(engineVolume(), volume, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(engineMuted(), muted, 3000);
    QCOMPARE(rig.keys, keys);
    // The bar shows what the engine plays at.
    QTRY_COMPARE(slider->value(), static_cast<int>(volume));
    QTRY_COMPARE(toggle->accessibleName(),
                 muted ? QStringLiteral("ミュート解除") : QStringLiteral("ミュート"));

    // Kept for the next file.
    rig.component->setFileName(media(QStringLiteral("audio-48000.ogg")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log().startsWith(QStringLiteral("0>2 2>2")), 10000);
    QCOMPARE(engineVolume(), volume);
    QCOMPARE(engineMuted(), muted);
    QCOMPARE(rig.component->volume(), static_cast<int>(volume));
}

void TestMpvComponent::playerKeys() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QSignalSpy seeks(rig.component.data(), &MediaComponent::seeked);
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4"))); // 10 s
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);

    QTest::keyClick(rig.component.data(), Qt::Key_Space, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1"), 5000);
    QCOMPARE(rig.keys, QList<std::int16_t>{32}); // still reported as typed
    const double at = rig.component->position();

    QTest::keyClick(rig.component.data(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(rig.component->position() >= at + 4.9, 5000);
    QCOMPARE(seeks.size(), 1);
    QTest::keyClick(rig.component.data(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(rig.component->position() <= at + 0.1, 5000);
    QCOMPARE(seeks.size(), 2);

    QTest::keyClick(rig.component.data(), Qt::Key_Space, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>2"), 5000);
    // Arrows are no characters: nothing more reached the program.
    QCOMPARE(rig.keys, (QList<std::int16_t>{32, 32}));
    // With Ctrl a key is the desktop's.
    QTest::keyClick(rig.component.data(), Qt::Key_Down, Qt::ControlModifier);
    QTest::qWait(300);
    QCOMPARE(rig.component->engineDouble("volume"), std::optional<double>(100.0));
}

void TestMpvComponent::fullScreen_data() {
    QTest::addColumn<bool>("beforeThePut");
    QTest::newRow("mode put, then run") << false;
    QTest::newRow("mode put, then the next start") << true;
}

void TestMpvComponent::fullScreen() {
    QFETCH(bool, beforeThePut);

    Rig rig;
    rig.window.setFixedSize(kVideo); // like the player window
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    rig.component->setFocus();
    if (beforeThePut) {
        rig.component->setFullScreenMode(true);
    }
    rig.component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    if (!beforeThePut) {
        QVERIFY(!rig.window.isFullScreen()); // the mode alone does nothing visible yet
        rig.component->pause();
        rig.component->setFullScreenMode(true);
        QVERIFY(!rig.window.isFullScreen());
        rig.component->run();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isFullScreen(), 5000);
    const QSize screen = rig.window.screen()->size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.size(), screen, 5000);
    QTRY_COMPARE(rig.component->geometry(), rig.window.rect()); // the picture fills it
    QVERIFY(!rig.component->findChild<ControlBar *>()->isVisible());
    const qsizetype framesBefore = frames.count();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > framesBefore, 5000); // and is still drawn

    // A move of the mouse brings the bar up at the bottom edge; it goes again, with the cursor,
    // after a rest, and the picture has the whole screen again. (Only where full screen came
    // during playback: entered at the start of a file, no pointer event reaches the window under
    // this X server at all, which is still to be found.)
    if (!beforeThePut) {
        auto *bar = rig.component->findChild<ControlBar *>();
        QCOMPARE(rig.component->cursor().shape(), Qt::BlankCursor);
        // Through the X server: the pointer moves over the picture's own native window.
        const QPoint middle =
            rig.window.mapToGlobal(QPoint(screen.width() / 2, screen.height() / 2));
        // Relative last: a pointer already where the first move puts it would not move at all.
        QCOMPARE(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                               QStringLiteral("mousemove"), QString::number(middle.x()),
                               QString::number(middle.y()), QStringLiteral("mousemove_relative"),
                               QStringLiteral("3"), QStringLiteral("3")}),
            0);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, screen.height() - ControlBar::BarHeight, screen.width(),
                                        ControlBar::BarHeight));
        QCOMPARE(rig.component->cursor().shape(), Qt::ArrowCursor);
        // The picture, a native window drawn over anything it overlaps, makes room for it.
        const auto *box = rig.component->findChild<QWidget *>(QStringLiteral("VideoBox"));
        QCOMPARE(box->geometry().bottom(), bar->geometry().top() - 1);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 4000);
        QCOMPARE(rig.component->cursor().shape(), Qt::BlankCursor);
        QCOMPARE(box->geometry(), rig.window.rect());
    }

    rig.window.sizesOnLeavingFullScreen.clear();
    QTest::keyClick(rig.component.data(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.window.isFullScreen(), 5000);
    QCOMPARE(rig.component->size(), kVideo);
    QVERIFY(rig.component->findChild<ControlBar *>()->isVisible());
    // Already back at its size when the window refits itself on leaving full screen.
    QVERIFY(!rig.window.sizesOnLeavingFullScreen.isEmpty());
    QCOMPARE(rig.window.sizesOnLeavingFullScreen.constFirst(), kVideo);
    QCOMPARE(rig.keys, QList<std::int16_t>()); // Esc only left full screen

    // Esc also ended the mode: running again stays in the window.
    rig.component->run();
    QTest::qWait(300);
    QVERIFY(!rig.window.isFullScreen());
    const QString expected = beforeThePut ? QStringLiteral("0>2") : QStringLiteral("0>2 2>1 1>2");
    QCOMPARE(rig.log().left(expected.size()), expected);
}

void TestMpvComponent::fullScreenSoundOnly() {
    // Nothing to watch: the file's name and the bar, not a black screen.
    Rig rig;
    rig.window.setFixedSize(kBarOnly);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFullScreenMode(true);
    rig.component->setFileName(media(QStringLiteral("audio-48000.ogg")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isFullScreen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.size(), rig.window.screen()->size(), 5000);
    const auto shownName = [&rig]() -> QLabel * {
        const auto labels =
            rig.component->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels) {
            if (label->isVisible() && label->text() == QLatin1String("audio-48000.ogg")) {
                return label;
            }
        }
        return nullptr;
    };
    QTRY_VERIFY(shownName() != nullptr);
    QLabel *name = shownName();
    QCOMPARE(name->geometry(), rig.component->rect());
    QVERIFY(!rig.component->findChild<QWidget *>(QStringLiteral("VideoBox"))->isVisible());
    QTest::qWait(2500); // longer than the rest that hides the bar over a picture
    QVERIFY(rig.component->findChild<ControlBar *>()->isVisible());
    QCOMPARE(rig.component->cursor().shape(), Qt::ArrowCursor);
    rig.component->setFullScreenMode(false);
    QTRY_VERIFY(!rig.window.isFullScreen());
    QVERIFY(!name->isVisible());
}

void TestMpvComponent::barClickJumps() {
    ControlBar bar;
    bar.resize(kBarOnly);
    bar.setDuration(10.0);
    bar.setPosition(1.0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy seeks(&bar, &ControlBar::seekRequested);
    auto *slider = bar.findChild<QSlider *>();
    QVERIFY(slider != nullptr);

    // A click three quarters along the groove goes there, not a page step towards it.
    const QPoint threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, threeQuarters);
    QCOMPARE(seeks.count(), 1);
    const double target = seeks.at(0).at(0).toDouble();
    QVERIFY2(target > 6.5 && target < 8.5, QByteArray::number(target).constData());

    // A drag seeks once, where it is let go.
    QTest::mousePress(slider, Qt::LeftButton, {}, threeQuarters);
    QTest::mouseMove(slider, QPoint(slider->width() / 4, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {},
                        QPoint(slider->width() / 4, slider->height() / 2));
    QCOMPARE(seeks.count(), 2);
    const double dragged = seeks.at(1).at(0).toDouble();
    QVERIFY2(dragged > 1.5 && dragged < 3.5, QByteArray::number(dragged).constData());

    // The engine's position moving the slider is no request to seek.
    bar.setPosition(2.0);
    bar.setDuration(20.0);
    QCOMPARE(seeks.count(), 2);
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
