// The check a file passes before the engine is given it: what it refuses, with which reason.
// Needs neither the engine nor a display; the files of make-media.sh.
#include "component/MediaFileCheck.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::media;

// Builds a table of paths, each with the refusal text it should get, and compares that text with
// what mediaFileProblem returns; an empty text means the file is accepted. The data function first
// creates the links, the fifo and the locked file in a temporary directory, so the paths in the
// rows exist by the time the test function runs.
class MediaFileCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileCheck_data();
    void fileCheck();

private:
    // Shared by both functions: filled once before the first row, removed with the test object
    // after the last.
    QTemporaryDir m_temp;
};

void MediaFileCheckTest::fileCheck_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QVERIFY(m_temp.isValid());
    const QString dir = m_temp.path();
    QVERIFY(
        QFile::link(media(QStringLiteral("video-silent.mp4")), dir + QStringLiteral("/to-file")));
    // The target is never created; a symlink can be made without it.
    QVERIFY(QFile::link(dir + QStringLiteral("/nowhere"), dir + QStringLiteral("/dangling")));
    QVERIFY(QFile::link(media(QStringLiteral("directory.mp4")), dir + QStringLiteral("/to-dir")));
    // Opening a fifo for reading can block until a writer comes, so the check has to go by its
    // type.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/fifo")).constData(), 0600), 0);
    QFile locked(dir + QStringLiteral("/locked.mp4"));
    // One byte keeps this file from being refused as empty.
    QVERIFY(locked.open(QIODevice::WriteOnly) && locked.write("x") == 1);
    locked.close();
    QVERIFY(locked.setPermissions(QFileDevice::Permissions()));

    const QString notAbsolute = QStringLiteral("絶対パスではありません");
    const QString missing = QStringLiteral("ファイルが見つかりません");
    const QString notRegular = QStringLiteral("通常のファイルではありません");

    QTest::newRow("media file") << media(QStringLiteral("video-sound.mp4")) << QString();
    QTest::newRow("symlink to a file") << dir + QStringLiteral("/to-file") << QString();
    QTest::newRow("relative") << QStringLiteral("video-sound.mp4") << notAbsolute;
    // The file exists, but the string begins with "file:" instead of a slash.
    QTest::newRow("file URL") << QStringLiteral("file://") +
                                     media(QStringLiteral("video-sound.mp4"))
                              << notAbsolute;
    QTest::newRow("http URL") << QStringLiteral("http://127.0.0.1:9/x.mp4") << notAbsolute;
    QTest::newRow("Qt resource") << QStringLiteral(":/x.mp4") << notAbsolute;
    QTest::newRow("home shorthand") << QStringLiteral("~/x.mp4") << notAbsolute;
    QTest::newRow("missing") << dir + QStringLiteral("/missing.mp4") << missing;
    // The link itself exists; the expected reason depends on its target.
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

void MediaFileCheckTest::fileCheck() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // Permission bits don't stop root, so only this row is skipped.
    if (reason == QStringLiteral("読み取れません") && ::geteuid() == 0) {
        QSKIP("root reads any file");
    }
    // A null and an empty QString compare equal, so either counts as accepted.
    QCOMPARE(mediaFileProblem(path), reason);
}

QTEST_MAIN(MediaFileCheckTest)

#include "tst_mediafilecheck.moc"
