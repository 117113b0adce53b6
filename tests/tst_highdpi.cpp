// The two windows and the real engine at a scale factor of 2: the windows keep the design's
// proportions in device pixels, and the video covers the whole of its area, as read back from
// the screen. Needs the X server and the files of make-media.sh. The suite runs it on a 24-bit
// and on a 16-bit screen.
#include "app/Varnopi.h"
#include "engine/MpvComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/Pixels.h"
#include "support/TestMedia.h"
#include "support/XcbReply.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

namespace {

constexpr int kScale = 2;

using testsupport::media;

using testsupport::XcbReply;

// A window's client area as the X server has it, in device pixels on the root window: what
// the toolkit believes about its own geometry is not evidence.
QRect deviceGeometry(const QWidget &window) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return {};
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) {
        return {};
    }
    const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!origin) {
        return {};
    }
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

struct Probe {
    const char *where;
    QPoint at; // in device pixels on the screen
    QColor expected;
};

// The probes that do not show their colour on the screen now, with what they show.
QStringList misses(const QList<Probe> &probes) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QStringList wrong;
    for (const Probe &probe : probes) {
        const QRgb pixel = shot.valid(probe.at) ? shot.pixel(probe.at) : 0;
        if (!shot.valid(probe.at) || !testsupport::nearColor(pixel, probe.expected)) {
            wrong.append(QStringLiteral("%1 at %2,%3: %4, not %5")
                             .arg(QLatin1String(probe.where))
                             .arg(probe.at.x())
                             .arg(probe.at.y())
                             .arg(QColor(pixel).name(), probe.expected.name()));
        }
    }
    return wrong;
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsAndVideoScaleTogether();
};

void HighDpiTest::windowsAndVideoScaleTogether() {
    QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), qreal(kScale));
    const QImage whole = screen->grabWindow(0).toImage();
    QCOMPARE(whole.size(), screen->geometry().size() * kScale); // the grab is in device pixels

    Form1 form1(varnopi::engineComponentFactory());
    form1.List1_OLEDragDrop(QStringList{media("video-quarters.mp4")});
    form1.List1->setCurrentRow(0);
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));
    // 3870 x 3000 twips: 258 x 200 logical pixels.
    QTRY_COMPARE(deviceGeometry(form1).size(), QSize(258, 200) * kScale);

    Form2 &player = form1.player();
    auto &component = static_cast<MpvComponent &>(player.ActiveMovie1());
    QSignalSpy frames(&component, &MpvComponent::frameDrawn);
    QSignalSpy reports(&component, &MediaComponent::StateChange);
    form1.List1_DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    QCOMPARE(reports.first().at(1).toInt(), int(MediaComponent::Running));

    // The video at its own size in logical pixels above the bar, the window fitted to it.
    QCOMPARE(component.size(), QSize(320, 240 + 28));
    QTRY_COMPARE(deviceGeometry(player).size(), component.size() * kScale);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);

    const auto *view = component.findChild<QWidget *>(QStringLiteral("VideoBox"));
    QVERIFY(view != nullptr);
    const QRect logical(view->mapTo(&player, QPoint(0, 0)), view->size());
    QCOMPARE(logical, QRect(0, 0, 320, 240));
    const QRect area(deviceGeometry(player).topLeft() + logical.topLeft() * kScale,
                     logical.size() * kScale);
    // One device pixel in from each corner, and the middle of each quarter: a picture drawn at
    // logical size fills one quarter of the area and leaves the rest black.
    const QPoint quarter(area.width() / 4, area.height() / 4);
    const QList<Probe> probes{
        {"top left", area.topLeft() + QPoint(1, 1), Qt::red},
        {"top right", area.topRight() + QPoint(-1, 1), Qt::green},
        {"bottom left", area.bottomLeft() + QPoint(1, -1), Qt::blue},
        {"bottom right", area.bottomRight() + QPoint(-1, -1), Qt::yellow},
        {"top left quarter", area.topLeft() + quarter, Qt::red},
        {"top right quarter", area.topRight() + QPoint(-quarter.x(), quarter.y()), Qt::green},
        {"bottom left quarter", area.bottomLeft() + QPoint(quarter.x(), -quarter.y()), Qt::blue},
        {"bottom right quarter", area.bottomRight() - quarter, Qt::yellow},
    };
    // The frame reaches the screen some time after it was drawn.
    QStringList wrong = misses(probes);
    for (int attempt = 0; attempt < 50 && !wrong.isEmpty(); ++attempt) {
        QTest::qWait(100);
        wrong = misses(probes);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

int main(int argc, char *argv[]) {
    // Before the application exists: the toolkit reads it once, at start.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
