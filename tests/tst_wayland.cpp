// An OpenGL widget, the way the video view draws, as a client of a headless weston: run by
// with-weston.sh, with no X server to fall back on. The picture is checked on the
// compositor's own output, not in the client's buffer.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor fill(48, 192, 96);

class FilledView : public QOpenGLWidget {
public:
    using QOpenGLWidget::QOpenGLWidget;
    QByteArray renderer;

protected:
    void initializeGL() override {
        renderer = reinterpret_cast<const char *>(context()->functions()->glGetString(GL_RENDERER));
    }
    void paintGL() override {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(fill.redF(), fill.greenF(), fill.blueF(), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // Frame after frame, as during playback. Qt 6.4 sizes a window's first GL frame
        // without its client-side title bar and frame, and shifts the picture by the frame's
        // width until the window is drawn again.
        update();
    }
};

bool near(QRgb pixel, const QColor &color) {
    return qAbs(qRed(pixel) - color.red()) <= 2 && qAbs(qGreen(pixel) - color.green()) <= 2 &&
           qAbs(qBlue(pixel) - color.blue()) <= 2;
}

struct Painted {
    QRect bounds;
    qsizetype pixels = 0;
};

// Where the compositor's output shows `color`, from a weston screenshot.
Painted paintedArea(const QColor &color) {
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0) {
        qWarning() << "weston-screenshooter:" << shooter.readAllStandardError();
        return {};
    }
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    if (shots.isEmpty()) {
        return {};
    }
    const QImage image(dir.filePath(shots.first()));
    Painted painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixel(x, y), color)) {
                painted.bounds |= QRect(x, y, 1, 1);
                ++painted.pixels;
            }
        }
    }
    return painted;
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openGlPictureReachesTheCompositor();
};

void WaylandTest::openGlPictureReachesTheCompositor() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));

    FilledView view;
    view.resize(266, 150);
    QSignalSpy swapped(&view, &QOpenGLWidget::frameSwapped);
    view.show();
    QVERIFY(swapped.wait(10000));
    QVERIFY(view.context() != nullptr && view.context()->isValid());
    QVERIFY2(!view.renderer.isEmpty(), "no GL renderer string");
    qInfo() << "GL renderer:" << view.renderer;

    // The whole widget, and nothing less: a picture drawn at the wrong scale would leave part
    // of it in another colour.
    const QSize expected = view.size() * view.devicePixelRatio();
    Painted area;
    for (int attempt = 0; attempt < 20 && area.bounds.size() != expected; ++attempt) {
        QTest::qWait(100);
        area = paintedArea(fill);
    }
    QVERIFY2(area.bounds.size() == expected,
             qPrintable(QStringLiteral("painted %1x%2 at %3,%4; widget %5x%6")
                            .arg(area.bounds.width())
                            .arg(area.bounds.height())
                            .arg(area.bounds.x())
                            .arg(area.bounds.y())
                            .arg(expected.width())
                            .arg(expected.height())));
    QCOMPARE(area.pixels, qsizetype(expected.width()) * expected.height());
}

QTEST_MAIN(WaylandTest)
#include "tst_wayland.moc"
