// The program as a process: closing the playlist window ends it cleanly at any moment.
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class AppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
};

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
}

QTEST_GUILESS_MAIN(AppTest)
#include "tst_app.moc"
