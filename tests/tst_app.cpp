// The program as a process: closing the playlist window ends it cleanly at any moment, and a
// machine without a usable OpenGL gets the standard error report rather than a crash.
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
    void noOpenGl_data();
    void noOpenGl();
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

void AppTest::noOpenGl_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("named"); // what the report on standard error names

    const QString openGl = QStringLiteral("OpenGL");
    QTest::newRow("driver missing")
        << QStringList{"LIBGL_ALWAYS_SOFTWARE=1", "LIBGL_DRIVERS_PATH=/nonexistent"} << openGl;
    QTest::newRow("toolkit without OpenGL") << QStringList{"QT_XCB_GL_INTEGRATION=none"} << openGl;
    QTest::newRow("OpenGL too old for the engine") << QStringList{"MESA_GL_VERSION_OVERRIDE=1.4"}
                                                   << QStringLiteral("mpv_render_context_create");
}

void AppTest::noOpenGl() {
    QFETCH(QStringList, environment);
    QFETCH(QString, named);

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
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);  // no crash signal
    QVERIFY2(host.exitCode() == 3, qPrintable(errors)); // through the standard error report
    const QString report = QStringLiteral("Varnopi: エラー: ");
    QVERIFY2(errors.contains(report) && errors.section(report, 1).contains(named),
             qPrintable(errors));
    QVERIFY(!host.readAllStandardOutput().contains("closing"));
    QTRY_COMPARE_WITH_TIMEOUT(childrenOf(::getpid()), QStringList(), 500);
}

QTEST_GUILESS_MAIN(AppTest)
#include "tst_app.moc"
