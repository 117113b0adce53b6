// Files dragged from another program through the X server's drag protocol, as a person drags
// them from a file manager: names of bytes that are not UTF-8 arrive, show and play as the files
// they name, from the desktop's file manager itself too. Needs the X server, a window manager,
// xdotool, ffmpeg, pcmanfm-qt and AT-SPI.
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/FileManagerWindow.h"
#include "support/MakeClip.h"
#include "support/RealDrag.h"
#include "support/RecordedProgram.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Program = testsupport::RecordedProgram;

// A short song of its own length, so the lengths the engine reports tell which file played.
bool makeSong(const QByteArray &path, double seconds, const QString &scratch) {
    if (!testsupport::makeClip(scratch, {"-f", "lavfi", "-i",
                                         QStringLiteral("sine=duration=%1").arg(seconds), "-c:a",
                                         "libvorbis", "-f", "ogg"})) {
        return false;
    }
    // The system's own call: the toolkit would read the new name as UTF-8.
    return std::rename(QFile::encodeName(scratch).constData(), path.constData()) == 0;
}

} // namespace

class RealDropTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void fromTheFileManager_data();
    void fromTheFileManager();
    void folderReadDuringARun();

private:
    // Makes a folder for the case and the songs below it, at `paths` (folders made as needed).
    void makeSongs(const QByteArrayList &names, const QList<double> &seconds, QByteArray &folder,
                   QByteArrayList &paths);
    // The list holds exactly `paths`, in order, and a run from its first entry plays each of
    // them to its own end.
    void playsEachToItsEnd(Program &program, const QByteArrayList &paths,
                           const QList<double> &seconds);

    QTemporaryDir m_temp;
};

void RealDropTest::makeSongs(const QByteArrayList &names, const QList<double> &seconds,
                             QByteArray &folder, QByteArrayList &paths) {
    folder = QFile::encodeName(m_temp.path()) + '/' + QTest::currentTestFunction() + ' ' +
             QTest::currentDataTag();
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        paths.append(folder + '/' + names.at(i));
        const QByteArray parent = paths.last().left(paths.last().lastIndexOf('/'));
        QVERIFY(::mkdir(parent.constData(), 0700) == 0 || errno == EEXIST);
        QVERIFY(makeSong(paths.last(), seconds.at(i), m_temp.filePath(QStringLiteral("made.ogg"))));
    }
}

void RealDropTest::playsEachToItsEnd(Program &program, const QByteArrayList &paths,
                                     const QList<double> &seconds) {
    QTRY_COMPARE(program.form1.List1->count(), paths.size());
    for (int row = 0; row < paths.size(); ++row) {
        QCOMPARE(program.form1.List1->pathOf(row).native(), paths.at(row));
        QCOMPARE(program.entries().at(row), QString::fromUtf8(paths.at(row)));
    }
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 30000);
    QCOMPARE(program.refusedAtStart, QList<bool>(paths.size(), false));
    QCOMPARE(program.started.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QCOMPARE(program.started.at(i), program.entries().at(i) + QStringLiteral("を再生中"));
        QVERIFY2(qAbs(program.durations.at(i) - seconds.at(i)) < 0.1,
                 qPrintable(QStringLiteral("%1: %2 s")
                                .arg(program.entries().at(i))
                                .arg(program.durations.at(i))));
    }
    QCOMPARE(program.label(), QStringLiteral("再生終了"));
}

void RealDropTest::initTestCase() {
    QVERIFY(m_temp.isValid());
}

void RealDropTest::cleanupTestCase() {
    // Names of bytes that are not UTF-8 are removed with the system's own call.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_temp.path()});
}

void RealDropTest::namesKeepTheirBytes_data() {
    QTest::addColumn<QByteArrayList>("names");  // below the case's folder
    QTest::addColumn<QList<double>>("seconds"); // each song's own length
    QTest::addColumn<bool>("rawBytes");         // the list carries them unencoded
    QTest::addColumn<QByteArray>("dragged");    // a folder dragged in their place; or none
    // "テスト" in Shift_JIS.
    QTest::newRow("Shift_JIS") << QByteArrayList{"\x83\x65\x83\x58\x83\x67.ogg"}
                               << QList<double>{0.6} << false << QByteArray();
    QTest::newRow("Shift_JIS, unencoded") << QByteArrayList{"\x83\x65\x83\x58\x83\x67.ogg"}
                                          << QList<double>{0.6} << true << QByteArray();
    // "café crème" in Latin-1, with characters a URL gives a meaning to.
    QTest::newRow("Latin-1") << QByteArrayList{"caf\xe9 cr\xe8me #1 ?x=%41.ogg"}
                             << QList<double>{0.7} << false << QByteArray();
    QTest::newRow("several at once")
        << QByteArrayList{"s\x83\x65.ogg", "l\xe9.ogg", "日本語.ogg", "l\xe9\xe9.ogg"}
        << QList<double>{0.6, 0.8, 1.0, 0.7} << false << QByteArray();
    QTest::newRow("several at once, unencoded")
        << QByteArrayList{"s\x83\x65.ogg", "l\xe9.ogg", "日本語.ogg"}
        << QList<double>{0.6, 0.8, 1.0} << true << QByteArray();
    // Names inside a dropped folder are bytes too; its files come in a file manager's order.
    QTest::newRow("a folder") << QByteArrayList{"d\xe9j\xe0/1 \x83\x65.ogg",
                                                "d\xe9j\xe0/2 caf\xe9.ogg", "d\xe9j\xe0/10 x.ogg"}
                              << QList<double>{0.6, 0.8, 0.7} << false << QByteArray("d\xe9j\xe0");
}

void RealDropTest::namesKeepTheirBytes() {
    QFETCH(QByteArrayList, names);
    QFETCH(QList<double>, seconds);
    QFETCH(bool, rawBytes);
    QFETCH(QByteArray, dragged);
    QByteArray folder;
    QByteArrayList paths;
    makeSongs(names, seconds, folder, paths);
    if (QTest::currentTestFailed()) {
        return;
    }
    QByteArrayList uris;
    if (dragged.isEmpty()) {
        for (const QByteArray &path : std::as_const(paths)) {
            uris.append(testsupport::managerUri(path));
        }
    } else {
        uris.append(testsupport::managerUri(folder + '/' + dragged));
    }

    Program program;
    program.form1.move(300, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&program.form1));
    QVERIFY(testsupport::dragFromOtherProgram(uris, program.form1.List1->viewport(), rawBytes));
    playsEachToItsEnd(program, paths, seconds);
}

void RealDropTest::fromTheFileManager_data() {
    QTest::addColumn<QByteArrayList>("names");  // below the case's folder, in the list's order
    QTest::addColumn<QList<double>>("seconds"); // each song's own length
    QTest::addColumn<int>("shown");             // entries the file manager shows, all dragged
    // The file manager writes each byte of these names that is not UTF-8 as a replacement mark.
    QTest::newRow("Shift_JIS") << QByteArrayList{"\x83\x65\x83\x58\x83\x67.ogg"}
                               << QList<double>{0.6} << 1;
    QTest::newRow("Latin-1") << QByteArrayList{"caf\xe9 cr\xe8me.ogg"} << QList<double>{0.7} << 1;
    // Numbered, so that the file manager lists them in this order. EUC-JP holds a well-formed
    // UTF-8 pair; a surrogate and a cut sequence are shaped like UTF-8 and are not.
    QTest::newRow("several at once")
        << QByteArrayList{"1 \x83\x65\x83\x58\x83\x67.ogg", "2 caf\xe9.ogg", "3 日本語.ogg",
                          "4 \xa5\xc6\xa5\xb9.ogg", "5 \xed\xa0\x80 \xe3\x81.ogg"}
        << QList<double>{0.6, 0.8, 1.0, 0.7, 0.9} << 5;
    QTest::newRow("a folder") << QByteArrayList{"d\xe9j\xe0/1 \x83\x65.ogg",
                                                "d\xe9j\xe0/2 caf\xe9.ogg"}
                              << QList<double>{0.6, 0.8} << 1;
}

void RealDropTest::fromTheFileManager() {
    QFETCH(QByteArrayList, names);
    QFETCH(QList<double>, seconds);
    QFETCH(int, shown);
    QByteArray folder;
    QByteArrayList paths;
    makeSongs(names, seconds, folder, paths);
    if (QTest::currentTestFailed()) {
        return;
    }

    testsupport::FileManagerWindow manager(folder);
    const QList<testsupport::FileManagerWindow::Entry> entries = manager.entries(shown);
    QCOMPARE(entries.size(), shown);
    QList<QPoint> spots;
    for (const auto &entry : entries) {
        spots.append(entry.spot);
    }
    Program program;
    program.form1.move(960, 100); // beside the file manager's window
    QVERIFY(QTest::qWaitForWindowExposed(&program.form1));
    QVERIFY(manager.drag(spots, program.form1.List1->viewport()));
    playsEachToItsEnd(program, paths, seconds);
}

// A big folder dropped while a run plays: the run plays on to its own end, entries found
// meanwhile join the list but not the run.
void RealDropTest::folderReadDuringARun() {
    const QByteArray root = QFile::encodeName(m_temp.path()) + "/during";
    QVERIFY(::mkdir(root.constData(), 0700) == 0);
    QByteArrayList songs{root + "/a.ogg", root + "/b.ogg"};
    for (const QByteArray &song : songs) {
        QVERIFY(makeSong(song, 1.0, m_temp.filePath(QStringLiteral("made.ogg"))));
    }
    const QByteArray big = root + "/big";
    QVERIFY(::mkdir(big.constData(), 0700) == 0);
    for (int folder = 0; folder < 100; ++folder) {
        const QByteArray sub = big + '/' + QByteArray::number(folder);
        QVERIFY(::mkdir(sub.constData(), 0700) == 0);
        for (int file = 0; file < 30; ++file) {
            QFile made(QFile::decodeName(sub + '/' + QByteArray::number(file) + ".mp3"));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
    }

    Program program;
    program.form1.List1_OLEDragDrop(
        QList<MediaPath>{MediaPath::fromNative(songs[0]), MediaPath::fromNative(songs[1])});
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
    program.form1.List1_OLEDragDrop(QList<MediaPath>{MediaPath::fromNative(big)});
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 20000);
    QTRY_COMPARE(program.form1.List1->count(), 2 + 100 * 30);
    QCOMPARE(program.started,
             (QStringList{QString::fromUtf8(songs[0]) + QStringLiteral("を再生中"),
                          QString::fromUtf8(songs[1]) + QStringLiteral("を再生中")}));
    for (const double seconds : std::as_const(program.durations)) {
        QVERIFY2(qAbs(seconds - 1.0) < 0.1, qPrintable(QString::number(seconds)));
    }
    QCOMPARE(program.label(), QStringLiteral("再生終了"));
}

QTEST_MAIN(RealDropTest)
#include "tst_realdrop.moc"
