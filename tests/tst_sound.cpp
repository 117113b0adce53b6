// What a run sounds like, heard through a private sound server: every file's sound once, whole,
// in order, across changes of sample rate and channels, at normal speed and faster (the pitch
// kept: each tone is still told by its frequency). Needs an X server, ffmpeg, pulseaudio
// and parec. Timing is not judged here (the benchmark measures the joins): a loaded machine may
// starve the sound for a moment, which inserts silence but takes nothing away.
#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "player/Form2.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
// Windows of the recording whose tone is told by its zero crossings.
constexpr int kWindow = kRate / 50; // 20 ms

struct Tone {
    int frequency;
    int rate;
    int channels;
};

// 48 -> 44.1 kHz, then 44.1 -> 48 with stereo -> mono, then mono at 44.1 kHz.
const std::vector<Tone> kTones{{440, 48000, 2}, {660, 44100, 2}, {880, 48000, 1}, {550, 44100, 1}};

// The tone a 20 ms window holds (its index in kTones), -1 for silence, -2 for anything else.
int toneOf(const float *samples) {
    int crossings = 0;
    float loudest = 0.0f;
    for (int i = 0; i < kWindow; ++i) {
        loudest = std::max(loudest, std::fabs(samples[i]));
        if (i > 0 && (samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) {
            ++crossings;
        }
    }
    if (loudest < 1e-3f) {
        return -1;
    }
    const double frequency = crossings * 50.0 / 2.0;
    for (std::size_t k = 0; k < kTones.size(); ++k) {
        if (std::fabs(frequency - kTones[k].frequency) <= 0.06 * kTones[k].frequency) {
            return static_cast<int>(k);
        }
    }
    return -2;
}

} // namespace

class SoundTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void runPlaysEverySoundOnceInOrder_data();
    void runPlaysEverySoundOnceInOrder();

private:
    bool run(const QString &program, const QStringList &args);

    QTemporaryDir m_dir;
    QProcess m_server;
    QStringList m_files;
};

bool SoundTest::run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void SoundTest::initTestCase() {
    for (const char *tool : {"pulseaudio", "parec", "pactl", "ffmpeg"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    }
    QVERIFY(m_dir.isValid());
    // A server of the test's own, nothing of the machine's: its files in the test's folder and
    // no session bus (which it would otherwise start and leave behind).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString socket = m_dir.filePath(QStringLiteral("pulse.sock"));
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                    QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=test rate=%1 channels=2 "
                                   "norewinds=1")
                        .arg(kRate)});
    QVERIFY(m_server.waitForStarted());
    // The engine reads it when it opens its sound output.
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("pactl"), {QStringLiteral("info")}), 10000);

    for (std::size_t k = 0; k < kTones.size(); ++k) {
        const Tone &tone = kTones[k];
        const QString file = m_dir.filePath(QStringLiteral("tone%1-%2.flac").arg(k).arg(tone.rate));
        QVERIFY(run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=1")
                         .arg(tone.frequency)
                         .arg(tone.rate),
                     QStringLiteral("-ac"), QString::number(tone.channels), file}));
        m_files.append(file);
    }
}

void SoundTest::cleanupTestCase() {
    qunsetenv("PULSE_SERVER");
    m_server.terminate();
    m_server.waitForFinished(5000);
}

void SoundTest::runPlaysEverySoundOnceInOrder_data() {
    QTest::addColumn<double>("speed");
    QTest::newRow("normal speed") << 1.0;
    QTest::newRow("1.5 times") << 1.5;
}

void SoundTest::runPlaysEverySoundOnceInOrder() {
    QFETCH(double, speed);
    const QString recording = m_dir.filePath(QStringLiteral("run.raw"));
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=test.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=float32le"), QStringLiteral("--rate=%1").arg(kRate),
                    QStringLiteral("--channels=1"), recording});
    QVERIFY(recorder.waitForStarted());
    {
        Form1 form1(varnopi::engineComponentFactory());
        form1.show();
        form1.List1_OLEDragDrop(m_files);
        form1.player().ActiveMovie1().setSpeed(speed); // for the whole run
        form1.List1->setCurrentRow(0);
        form1.Command1_Click();
        QTRY_COMPARE_WITH_TIMEOUT(form1.Label1->text(), QStringLiteral("再生終了"), 30000);
        QTest::qWait(1000); // the end of the last sound, still on its way to the sink
    }
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const float *>(bytes.constData());
    const qsizetype count = bytes.size() / static_cast<qsizetype>(sizeof(float));

    // The order the tones were heard in: a tone counts once it fills three windows in a row
    // (a window across a join or a moment of starved output holds a mixture).
    std::vector<int> heard;
    int previous = -1;
    int streak = 0;
    for (qsizetype at = 0; at + kWindow <= count; at += kWindow) {
        const int tone = toneOf(samples + at);
        streak = tone == previous ? streak + 1 : 1;
        previous = tone;
        if (tone >= 0 && streak == 3 && (heard.empty() || heard.back() != tone)) {
            heard.push_back(tone);
        }
    }
    QCOMPARE(heard, (std::vector<int>{0, 1, 2, 3}));

    // How much sound there was, silences taken out (a single quiet sample is a tone crossing
    // zero): a lost, doubled or overlapping piece changes it; a resampler may move the end of a
    // file by a few samples.
    qsizetype sound = 0;
    qsizetype quiet = 0;
    bool started = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) >= 5e-4f) {
            sound += started && quiet == 1 ? 2 : 1;
            started = true;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    const double seconds = static_cast<double>(sound) / kRate;
    // Told, not judged (see above): the longest silence between the first sound and the last.
    qsizetype first = 0;
    while (first < count && std::fabs(samples[first]) < 5e-4f) {
        ++first;
    }
    qsizetype longest = 0;
    for (qsizetype i = first, run = 0; i < count; ++i) {
        run = std::fabs(samples[i]) < 5e-4f ? run + 1 : 0;
        if (run > longest && i + 1 < count && std::fabs(samples[i + 1]) >= 5e-4f) {
            longest = run;
        }
    }
    qInfo("%s: longest silence within the run %.1f ms", QTest::currentDataTag(),
          static_cast<double>(longest > 1 ? longest : 0) * 1000.0 / kRate);
    // Faster, the engine's time stretcher takes its window's worth off the run (10 ms of 2.667 s
    // at 1.5, as the engine's command-line player plays the same files too).
    const double expected = static_cast<double>(kTones.size()) / speed;
    const double tolerance = speed == 1.0 ? 0.005 : 0.015;
    QVERIFY2(std::fabs(seconds - expected) < tolerance,
             qPrintable(QStringLiteral("%1 s of sound").arg(seconds, 0, 'f', 4)));
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    SoundTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound.moc"
