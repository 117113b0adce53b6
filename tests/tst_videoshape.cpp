// Videos of the shapes people keep, played by the real program: a phone's clip, stored on its
// side with a flag that says how to turn it, shows upright in a window of its turned shape, as
// the engine's own image output draws it; a clip from an old phone, smaller than the player's
// bar, leaves the whole bar in the window and usable, the picture centred on black.
// Needs the X server, ffmpeg and the engine's command-line player (the reference picture).
#include "app/Varnopi.h"
#include "component/ControlBar.h"
#include "engine/MpvComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/ComponentRig.h"
#include "support/MakeClip.h"
#include "support/Pixels.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using testsupport::makeClip;

// Four solid quarters of `quarter` each, ten seconds long: red and green over blue and yellow,
// so that where each corner lands tells how the picture was turned.
QStringList quarters(QSize quarter) {
    const QString q =
        QStringLiteral("s=%1x%2:rate=25:duration=10").arg(quarter.width()).arg(quarter.height());
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("color=c=red:%1[a];color=c=lime:%1[b];color=c=blue:%1[c];"
                           "color=c=yellow:%1[d];[a][b][c][d]xstack=inputs=4:"
                           "layout=0_0|w0_0|0_h0|w0_h0[out0]")
                .arg(q),
            "-c:v",
            "libx264",
            "-preset",
            "ultrafast",
            "-pix_fmt",
            "yuv420p"};
}

// The player window playing `path`, the program's own from the drop on; ready once its first
// frame is on the screen.
struct Playing {
    Form1 form1{varnopi::engineComponentFactory()};
    Form2 &player = form1.player();
    MpvComponent &component = static_cast<MpvComponent &>(player.ActiveMovie1());

    explicit Playing(const QString &path) {
        QSignalSpy frames(&component, &MpvComponent::frameDrawn);
        QSignalSpy reports(&component, &MediaComponent::StateChange);
        form1.List1_OLEDragDrop(QStringList{path});
        form1.List1->setCurrentRow(0);
        form1.List1_DblClick();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
        QCOMPARE(reports.first().at(1).toInt(), int(MediaComponent::Running));
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, 5000); // the window fitted, drawn again
        QTRY_COMPARE(player.size(), component.size());
    }

    // The area the picture is drawn in, as the screen shows it now.
    QImage pictureArea() const {
        const auto *box = component.findChild<QWidget *>(QStringLiteral("VideoBox"));
        if (box == nullptr || !box->isVisible()) {
            return {};
        }
        const QPoint origin = box->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), box->width(), box->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// The first frame of `path` as the engine's command-line player writes it to an image file.
QImage referencePicture(const QString &path, const QString &outDir) {
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::ForwardedChannels);
    mpv.start(QStringLiteral("mpv"),
              {"--no-config", "--really-quiet", "--ao=null", "--frames=1", "--vo=image",
               "--vo-image-format=png", "--vo-image-outdir=" + outDir, path});
    if (!mpv.waitForFinished(30000) || mpv.exitCode() != 0) {
        return {};
    }
    return QImage(outDir + QStringLiteral("/00000001.png")).convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between the two pictures, and how many pixels
// differ by more than `tolerance` in some channel.
struct Difference {
    int largest = 0;
    qsizetype beyond = 0;
};

Difference compare(const QImage &a, const QImage &b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max(
                {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            d.beyond += most > tolerance ? 1 : 0;
        }
    }
    return d;
}

// Where `widget` lies in its window.
QRect inWindow(const QWidget &widget) {
    return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

} // namespace

class VideoShapeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void turnedByItsFlag_data();
    void turnedByItsFlag();
    void smallerThanTheBar_data();
    void smallerThanTheBar();

private:
    QTemporaryDir m_temp;
};

void VideoShapeTest::initTestCase() {
    QVERIFY(m_temp.isValid());
}

void VideoShapeTest::turnedByItsFlag_data() {
    QTest::addColumn<QList<int>>("flags"); // of each video track, as a phone writes it
    QTest::addColumn<QSize>("shown");

    // Stored 400x300, the way the camera saw it.
    QTest::newRow("90") << QList<int>{90} << QSize(300, 400);
    QTest::newRow("180") << QList<int>{180} << QSize(400, 300);
    QTest::newRow("270") << QList<int>{270} << QSize(300, 400);
    // The engine shows the first track; the other's flag must not turn it.
    QTest::newRow("two tracks, the one shown turned") << QList<int>{90, 0} << QSize(300, 400);
    QTest::newRow("two tracks, the other turned") << QList<int>{0, 90} << QSize(400, 300);
}

void VideoShapeTest::turnedByItsFlag() {
    QFETCH(QList<int>, flags);
    QFETCH(QSize, shown);

    // Encoded, then given the flags with the streams copied untouched, as a phone's file has it.
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-');
    const QString stored = m_temp.filePath(QStringLiteral("stored-%1.mp4").arg(row));
    const QString path = m_temp.filePath(QStringLiteral("phone-%1.mp4").arg(row));
    QVERIFY(makeClip(stored, quarters(QSize(200, 150))));
    QStringList copy;
    for (qsizetype i = 0; i < flags.size(); ++i) {
        copy << "-i" << stored;
    }
    for (qsizetype i = 0; i < flags.size(); ++i) {
        copy << "-map" << QStringLiteral("%1:v").arg(i);
    }
    copy << "-c"
         << "copy";
    for (qsizetype i = 0; i < flags.size(); ++i) {
        copy << QStringLiteral("-metadata:s:v:%1").arg(i)
             << QStringLiteral("rotate=%1").arg(flags.at(i));
    }
    QVERIFY(makeClip(path, copy));
    const QString refDir = m_temp.filePath(QStringLiteral("reference-%1").arg(row));
    QVERIFY(QDir().mkpath(refDir));
    const QImage reference = referencePicture(path, refDir);
    QCOMPARE(reference.size(), shown);

    Playing playing(path);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(playing.component.size(), shown + QSize(0, ControlBar::BarHeight));
    if (shown.height() > shown.width()) {
        QVERIFY(playing.player.height() > playing.player.width()); // a portrait window
    }
    QImage onScreen;
    Difference difference;
    // Compared until the screen shows it: the grab may catch the picture before the fitted
    // window's first frame.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (onScreen = playing.pictureArea()).size() == shown &&
            (difference = compare(onScreen, reference, 8)).beyond == 0,
        qPrintable(QStringLiteral("%1x%2 on the screen, %3 pixels off by more than 8, at most %4")
                       .arg(onScreen.width())
                       .arg(onScreen.height())
                       .arg(difference.beyond)
                       .arg(difference.largest)),
        5000);
    qInfo("%s: the largest difference from the reference is %d", QTest::currentDataTag(),
          difference.largest);
}

void VideoShapeTest::smallerThanTheBar_data() {
    QTest::addColumn<QSize>("size");

    QTest::newRow("176x144, an old phone's") << QSize(176, 144);
    QTest::newRow("32x32") << QSize(32, 32);
}

void VideoShapeTest::smallerThanTheBar() {
    QFETCH(QSize, size);

    const QString path =
        m_temp.filePath(QStringLiteral("tiny-%1x%2.mp4").arg(size.width()).arg(size.height()));
    QVERIFY(makeClip(path, quarters(size / 2)));

    Playing playing(path);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto *bar = playing.component.findChild<ControlBar *>();
    QVERIFY(bar != nullptr);
    // As wide as the bar alone (as for a sound file), which is all the bar needs; the picture's
    // own height above it.
    const int width = std::max(size.width(), testsupport::kBarOnly.width());
    QCOMPARE(playing.component.size(), QSize(width, size.height() + ControlBar::BarHeight));
    QCOMPARE(playing.player.size(), playing.component.size());

    // Every control of the bar whole within the window, at its widest: a speed shown in the
    // menu's place and an hour's clock.
    playing.component.setSpeed(0.75);
    QTRY_COMPARE(playing.component.state().speed(), 0.75);
    bar->setDuration(10 * 3600.0);
    QVERIFY2(bar->minimumSizeHint().width() <= width,
             qPrintable(QString::number(bar->minimumSizeHint().width())));
    QCOMPARE(playing.component.size(), QSize(width, size.height() + ControlBar::BarHeight));
    QApplication::processEvents(); // the bar's layout takes the wider controls
    const QRect window = playing.player.rect();
    for (const char *name : {"PlayPause", "Stop", "Seek", "Time", "MediaMenu", "Mute", "Volume"}) {
        const auto *control = bar->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(control != nullptr && control->isVisible(), name);
        const QRect where = inWindow(*control);
        QVERIFY2(!where.isEmpty() && window.contains(where),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a window %6 wide")
                                .arg(QLatin1String(name))
                                .arg(where.x())
                                .arg(where.y())
                                .arg(where.width())
                                .arg(where.height())
                                .arg(window.width())));
    }

    // The picture at its own size in the middle, black beside it.
    const int left = (width - size.width()) / 2;
    const int inset = std::min(4, size.width() / 4);
    struct Probe {
        QPoint at;
        QColor color;
        const char *what;
    };
    QList<Probe> probes{
        {{left + inset, inset}, Qt::red, "top left"},
        {{left + size.width() - 1 - inset, inset}, QColor(0, 255, 0), "top right"},
        {{left + inset, size.height() - 1 - inset}, Qt::blue, "bottom left"},
        {{left + size.width() - 1 - inset, size.height() - 1 - inset}, Qt::yellow, "bottom right"},
    };
    if (left > 2) {
        probes.append({{left - 3, size.height() / 2}, Qt::black, "left of the picture"});
        probes.append(
            {{left + size.width() + 2, size.height() / 2}, Qt::black, "right of the picture"});
        probes.append({{1, 1}, Qt::black, "the area's left edge"});
        probes.append({{width - 2, 1}, Qt::black, "the area's right edge"});
    }
    QStringList wrong;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            const QImage area = playing.pictureArea();
            wrong.clear();
            for (const Probe &probe : probes) {
                const QRgb pixel = area.valid(probe.at) ? area.pixel(probe.at) : 0;
                if (!area.valid(probe.at) || !testsupport::nearColor(pixel, probe.color)) {
                    wrong.append(QStringLiteral("%1: %2").arg(QLatin1String(probe.what),
                                                              QColor(pixel).name()));
                }
            }
            return wrong.isEmpty();
        }(),
        qPrintable(wrong.join(QStringLiteral("; "))), 5000);

    // Usable where it shows: a click on the window where the mute button is mutes the engine,
    // one on the level slider moves the level.
    QWindow *handle = playing.player.windowHandle();
    const auto *mute = bar->findChild<QToolButton *>(QStringLiteral("Mute"));
    QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(*mute).center());
    QTRY_VERIFY_WITH_TIMEOUT(playing.component.state().isMuted(), 5000);
    const auto *level = bar->findChild<QSlider *>(QStringLiteral("Volume"));
    const QRect slider = inWindow(*level);
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(slider.left() + 2, slider.center().y()));
    QTRY_VERIFY_WITH_TIMEOUT(playing.component.state().volume() < 100, 5000);
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    VideoShapeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videoshape.moc"
