// The program as a process: closing the playlist window ends it cleanly at any moment, and it
// plays on a machine without a usable OpenGL: the picture needs none.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The live processes whose parent is this one.
QStringList childrenOf(pid_t parent) {
    QStringList found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (comm) state ppid ...: comm may hold spaces, so read from its closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == parent && rest.at(0) != "Z") {
            found.append(QString::fromUtf8(line.left(line.lastIndexOf(')') + 1)));
        }
    }
    return found;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void playsWithoutOpenGl_data();
    void playsWithoutOpenGl();
};

void AppTest::initTestCase() {
    // Whatever the host leaves running becomes a child of this process when the host ends.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void AppTest::closingEndsTheProgram_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("file");
    const QString media = QStringLiteral(VARNOPI_MEDIA_DIR);
    QTest::newRow("during playback") << "play" << media + "/video-sound.mp4";
    QTest::newRow("during full screen") << "fullscreen" << media + "/video-sound.mp4";
    QTest::newRow("while a file loads") << "loading" << media + "/video-sound.mp4";
    QTest::newRow("during audio playback") << "play" << media + "/audio-48000.ogg";
}

void AppTest::closingEndsTheProgram() {
    QFETCH(QString, scenario);
    QFETCH(QString, file);

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(VARNOPI_BINARY_DIR "/tests/app_host"), {scenario, file});
    QVERIFY(host.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(host.canReadLine() || host.state() != QProcess::Running, 15000);
    QCOMPARE(host.readLine().trimmed(), QByteArray("closing"));

    QElapsedTimer sinceClose;
    sinceClose.start();
    // waitForFinished() is false for a process that has already ended.
    QVERIFY(host.state() == QProcess::NotRunning || host.waitForFinished(5000));
    QVERIFY2(sinceClose.elapsed() < 2000, qPrintable(QString::number(sinceClose.elapsed())));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(childrenOf(::getpid()), QStringList(), 500);
}

void AppTest::playsWithoutOpenGl_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("driver missing")
        << QStringList{"LIBGL_ALWAYS_SOFTWARE=1", "LIBGL_DRIVERS_PATH=/nonexistent"};
    QTest::newRow("toolkit without OpenGL") << QStringList{"QT_XCB_GL_INTEGRATION=none"};
    QTest::newRow("OpenGL too old") << QStringList{"MESA_GL_VERSION_OVERRIDE=1.4"};
}

void AppTest::playsWithoutOpenGl() {
    QFETCH(QStringList, environment);

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment) {
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    }
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(VARNOPI_BINARY_DIR "/tests/app_host"),
               {QStringLiteral("play"), QStringLiteral(VARNOPI_MEDIA_DIR "/video-sound.mp4")});
    QVERIFY(host.waitForStarted());
    QVERIFY(host.waitForFinished(15000));
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, qPrintable(errors));
    // "closing" comes once the file was reported running, its first frame drawn.
    QCOMPARE(host.readAllStandardOutput().trimmed(), QByteArray("closing"));
    QTRY_COMPARE_WITH_TIMEOUT(childrenOf(::getpid()), QStringList(), 500);
}

QTEST_GUILESS_MAIN(AppTest)
#include "tst_app.moc"
