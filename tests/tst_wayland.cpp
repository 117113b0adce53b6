// The real media component as a client of a headless weston, run by with-weston.sh with no X
// server to fall back on: there the video's native window is a subsurface of the window. It
// plays and reports as on X11, and its picture is checked on the compositor's own output, not
// in the client's buffer. Needs the files of make-media.sh.
#include "engine/MpvComponent.h"
#include "support/Pixels.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The compositor's output, from a weston screenshot.
QImage screenshot() {
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0) {
        qWarning() << "weston-screenshooter:" << shooter.readAllStandardError();
        return {};
    }
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

// Where the output shows each of the colours.
QList<QRect> paintedAreas(const QImage &image, const QList<QColor> &colors) {
    QList<QRect> areas(colors.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            for (qsizetype i = 0; i < colors.size(); ++i) {
                if (testsupport::nearColor(pixel, colors.at(i))) {
                    areas[i] |= QRect(x, y, 1, 1);
                }
            }
        }
    }
    return areas;
}

QString describe(const QRect &r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void videoPlaysAndFillsItsArea();
    void fullScreenBarOverThePicture();
};

void WaylandTest::fullScreenBarOverThePicture() {
    // In full screen the bar comes up over the bottom edge of the picture, which keeps the whole
    // output. (A headless compositor has no pointer to move: the move is handed to the component.)
    auto window = std::make_unique<QWidget>();
    auto *component = new MpvComponent(window.get());
    window->resize(320, 240 + 28);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    component->setFullScreenMode(true);
    component->setFileName(testsupport::media("video-quarters.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(window->isFullScreen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(component->size(), window->screen()->size(), 5000);
    const QPoint middle(component->width() / 2, component->height() / 2);
    QMouseEvent move(QEvent::MouseMove, middle, component->mapToGlobal(middle), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(component, &move);

    const auto *bar = component->findChild<QWidget *>(QStringLiteral("ControlBar"));
    const QColor barGround = bar->palette().color(QPalette::Window);
    const qreal ratio = window->devicePixelRatio();
    const QSize output = component->size() * ratio;
    const int barHeight = qRound(bar->height() * ratio);
    // Picture above the bar in both bottom quarters, the bar's own margins at both ends below.
    const struct {
        QPoint at;
        QColor color;
    } probes[]{
        {{8, output.height() - barHeight - 8}, Qt::blue},
        {{output.width() - 8, output.height() - barHeight - 8}, Qt::yellow},
        {{1, output.height() - barHeight / 2}, barGround},
        {{output.width() - 2, output.height() - barHeight / 2}, barGround},
    };
    const auto wrong = [&]() -> QString {
        const QImage shot = screenshot();
        QStringList found;
        for (const auto &probe : probes) {
            const QRgb pixel = shot.valid(probe.at) ? shot.pixel(probe.at) : 0;
            if (!testsupport::nearColor(pixel, probe.color)) {
                found.append(QStringLiteral("%1,%2 is %3")
                                 .arg(probe.at.x())
                                 .arg(probe.at.y())
                                 .arg(QColor(pixel).name()));
            }
        }
        return found.join(QStringLiteral("; "));
    };
    QString problem = wrong();
    for (int attempt = 0; attempt < 10 && !problem.isEmpty(); ++attempt) {
        QTest::qWait(100);
        problem = wrong();
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    component->setFullScreenMode(false);
    QTRY_VERIFY(!window->isFullScreen());
}

void WaylandTest::videoPlaysAndFillsItsArea() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));

    QWidget window;
    auto *component = new MpvComponent(&window);
    QStringList reports;
    connect(component, &MediaComponent::StateChange, component,
            [&reports](std::int32_t oldState, std::int32_t newState) {
                reports.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
            });
    QSignalSpy frames(component, &MpvComponent::frameDrawn);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Ten seconds of four solid quarters: red and green over blue and yellow.
    component->setFileName(testsupport::media("video-quarters.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(reports.join(QLatin1Char(' ')), QStringLiteral("0>2"), 10000);
    QCOMPARE(component->size(), QSize(320, 240 + 28));
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 10000); // drawn frame after frame

    // Each quarter where it belongs and the four together the whole video area, nothing less:
    // a picture at the wrong size or place would leave part of it in another colour.
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const QSize area = QSize(320, 240) * window.devicePixelRatio();
    const QSize quarter = area / 2;
    auto wrong = [&]() -> QString {
        const QList<QRect> painted = paintedAreas(screenshot(), colors);
        QRect whole;
        for (const QRect &rect : painted) {
            whole |= rect;
        }
        QStringList found;
        bool fits = whole.size() == area;
        for (qsizetype i = 0; i < painted.size(); ++i) {
            const QRect &rect = painted.at(i);
            // The colours blend across the inner edges by a pixel or two.
            fits = fits && qAbs(rect.width() - quarter.width()) <= 3 &&
                   qAbs(rect.height() - quarter.height()) <= 3;
            found.append(describe(rect));
        }
        fits = fits && painted.at(0).topLeft() == whole.topLeft() &&
               painted.at(1).topRight() == whole.topRight() &&
               painted.at(2).bottomLeft() == whole.bottomLeft() &&
               painted.at(3).bottomRight() == whole.bottomRight();
        return fits ? QString()
                    : QStringLiteral("whole %1; red, green, blue, yellow: %2")
                          .arg(describe(whole), found.join(QStringLiteral(", ")));
    };
    QString problem = wrong();
    for (int attempt = 0; attempt < 20 && !problem.isEmpty(); ++attempt) {
        QTest::qWait(100);
        problem = wrong();
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(reports.join(QLatin1Char(' ')), QStringLiteral("0>2 2>0"), 5000);
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
