// Pictures in a run: an image file stays five seconds and then ends as any file ends, an animated
// GIF moves for its own length, a song's cover (inside the file or kept beside it) lasts as long
// as the song; which cover beside a song is shown, read back from the screen. Through the whole
// program and the real engine; needs the X server and ffmpeg.
#include "component/MediaComponent.h"
#include "support/MakeClip.h"
#include "support/Pixels.h"
#include "support/RecordedProgram.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Program = testsupport::RecordedProgram;
using testsupport::makeClip;

QStringList song(double seconds) {
    return {"-f",   "lavfi",     "-i", QStringLiteral("sine=duration=%1").arg(seconds),
            "-c:a", "libvorbis", "-f", "ogg"};
}

QStringList picture(const char *color) {
    return {"-f",        "lavfi",
            "-i",        QStringLiteral("color=c=%1:s=160x120:d=0.1").arg(QLatin1String(color)),
            "-frames:v", "1"};
}

// An MP3 song carrying its own cover, as tagged albums do.
QStringList songWithCover(double seconds, const char *color) {
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=duration=%1").arg(seconds),
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("color=c=%1:s=160x120:d=0.1").arg(QLatin1String(color)),
            "-map",
            "0:a",
            "-map",
            "1:v",
            "-frames:v",
            "1",
            "-c:a",
            "libmp3lame",
            "-c:v",
            "mjpeg",
            "-disposition:v",
            "attached_pic",
            "-id3v2_version",
            "3",
            "-f",
            "mp3"};
}

// The colour in the middle of the picture on the screen.
QRgb shownCenter(const QWidget &component) {
    const QPoint center =
        component.mapToGlobal(QPoint(component.width() / 2, (component.height() - 28) / 2));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, center.x(), center.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void picturesInARun_data();
    void picturesInARun();
    void coverBesideASong_data();
    void coverBesideASong();

private:
    QString file(const QString &name) const { return m_temp.filePath(name); }
    QTemporaryDir m_temp;
};

void PicturesTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    QVERIFY(QDir().mkpath(file(QStringLiteral("album"))));
    QVERIFY(makeClip(file(QStringLiteral("clip.mp4")),
                     {"-f", "lavfi", "-i", "testsrc=size=64x48:duration=1", "-c:v", "libx264",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    QVERIFY(makeClip(file(QStringLiteral("still.jpg")), picture("green")));
    QVERIFY(makeClip(file(QStringLiteral("moving.gif")),
                     {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-f", "gif"}));
    QVERIFY(makeClip(file(QStringLiteral("tagged.mp3")), songWithCover(2, "red")));
    QVERIFY(makeClip(file(QStringLiteral("album/song.ogg")), song(2)));
    QVERIFY(makeClip(file(QStringLiteral("album/cover.jpg")), picture("blue")));
}

void PicturesTest::picturesInARun_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("lengths"); // ms each is on, from its start to the next one's
    QTest::addColumn<QList<bool>>("moving");

    QTest::newRow("a still between clips")
        << QStringList{"clip.mp4", "still.jpg", "clip.mp4"} << QList<int>{1000, 5000, 1000}
        << QList<bool>{true, false, true};
    QTest::newRow("an animated picture") << QStringList{"moving.gif", "clip.mp4"}
                                         << QList<int>{2000, 1000} << QList<bool>{true, true};
    QTest::newRow("covers last as long as the song")
        << QStringList{"clip.mp4", "tagged.mp3", "album/song.ogg", "clip.mp4"}
        << QList<int>{1000, 2000, 2000, 1000} << QList<bool>{true, false, false, true};
}

void PicturesTest::picturesInARun() {
    QFETCH(QStringList, files);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<bool>, moving);

    Program program;
    QList<bool> movingAtStart;
    QList<bool> pictureAtStart;
    QObject::connect(&program.component(), &MediaComponent::StateChange, &program.form1,
                     [&](std::int32_t oldState, std::int32_t newState) {
                         if (newState == MediaComponent::Running &&
                             oldState != MediaComponent::Paused) {
                             movingAtStart.append(program.component().hasMovingPicture());
                             pictureAtStart.append(program.component().hasVideo());
                         }
                     });
    QStringList paths;
    for (const QString &name : files) {
        paths.append(file(name));
    }
    program.dropFiles(paths);
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 30000);

    QCOMPARE(program.refusedAtStart, QList<bool>(files.size(), false));
    QCOMPARE(movingAtStart, moving);
    QCOMPARE(pictureAtStart, QList<bool>(files.size(), true));
    QList<qint64> ends = program.startTimes.mid(1);
    ends.append(program.lastReport);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const qint64 on = ends.at(i) - program.startTimes.at(i);
        // A start is reported once the window has fitted the picture, some time after the sound
        // began, and loads take their time on a busy machine; a still cut at the engine's one
        // second, or a cover held for five, is far outside.
        QVERIFY2(on > lengths.at(i) - 700 && on < lengths.at(i) + 1200,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(files.at(i)).arg(on)));
    }
}

void PicturesTest::coverBesideASong_data() {
    QTest::addColumn<QString>("song");
    QTest::addColumn<QStringList>("beside"); // pictures in the song's folder, and their colours
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<QString>("shown"); // empty: no picture at all

    QTest::newRow("cover.jpg") << "song.ogg" << QStringList{"cover.jpg"} << QStringList{"blue"}
                               << "blue";
    QTest::newRow("any case, png")
        << "song.ogg" << QStringList{"Folder.PNG"} << QStringList{"blue"} << "blue";
    QTest::newRow("front.jpg") << "song.ogg" << QStringList{"FRONT.jpg"} << QStringList{"blue"}
                               << "blue";
    QTest::newRow("cover before folder before front")
        << "song.ogg" << QStringList{"front.jpg", "folder.jpg", "cover.png"}
        << QStringList{"red", "green", "blue"} << "blue";
    QTest::newRow("other names are not covers")
        << "song.ogg" << QStringList{"album.jpg", "cover.jpeg.txt", "scan.png"}
        << QStringList{"blue", "blue", "blue"} << "";
    QTest::newRow("never over the song's own")
        << "tagged.mp3" << QStringList{"cover.jpg"} << QStringList{"blue"} << "red";
    QTest::newRow("only the song's own folder")
        << "sub/song.ogg" << QStringList{"cover.jpg"} << QStringList{"blue"} << "";
}

void PicturesTest::coverBesideASong() {
    QFETCH(QString, song);
    QFETCH(QStringList, beside);
    QFETCH(QStringList, colors);
    QFETCH(QString, shown);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    const QString songPath = folder.filePath(song);
    QVERIFY(song == QLatin1String("tagged.mp3")
                ? QFile::copy(file(QStringLiteral("tagged.mp3")), songPath)
                : makeClip(songPath, ::song(3)));
    for (qsizetype i = 0; i < beside.size(); ++i) {
        // Pictures beside the song's folder's files; "sub/…" puts the song below them.
        QVERIFY(makeClip(
            folder.filePath(beside.at(i)),
            picture(colors.at(i).toLatin1().constData()) +
                QStringList{"-f", "image2", "-c:v",
                            beside.at(i).endsWith(QLatin1String("png"), Qt::CaseInsensitive)
                                ? "png"
                                : "mjpeg"}));
    }

    Program program;
    program.dropFiles({songPath});
    program.form1.List1->setCurrentRow(0);
    program.form1.Saisei();
    QTRY_COMPARE_WITH_TIMEOUT(program.component().reportedState(), MediaComponent::Running, 10000);
    MediaComponent &component = program.component();
    QCOMPARE(component.hasVideo(), !shown.isEmpty());
    QVERIFY(!component.hasMovingPicture()); // a cover: the screen saver is not held
    if (!shown.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(testsupport::nearColor(shownCenter(component), QColor(shown)),
                                  qPrintable(QColor(shownCenter(component)).name()), 5000);
    }
    component.stop();
}

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
