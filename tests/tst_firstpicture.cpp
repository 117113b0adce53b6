// What the player window shows first, read back from the X server with the real windows and
// engine: black or the picture from the window's first paint, and each file's first frame
// at that file's own size, never at the size of the file before it.
#include "app/Varnopi.h"
#include "component/ControlBar.h"
#include "engine/MpvComponent.h"
#include "engine/VideoView.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/MakeClip.h"
#include "support/Pixels.h"
#include "support/XcbReply.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

namespace {

// Two seconds of one colour, with sound as most files have.
bool makeSolidClip(const QString &path, const QString &color, QSize size) {
    return testsupport::makeClip(
        path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("color=c=%1:s=%2x%3:rate=25:duration=2")
                   .arg(color)
                   .arg(size.width())
                   .arg(size.height()),
               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
               QStringLiteral("aac"), QStringLiteral("-shortest"), QStringLiteral("-c:v"),
               QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

VideoView *videoView() {
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (auto *view = qobject_cast<VideoView *>(window)) {
            return view;
        }
    }
    return nullptr;
}

// The window's area on the screen, as the X server has it now.
QImage grab(const QRect &global) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
}

// The first pixel that is neither black nor one of COLORS, described; empty if none.
QString strayPixel(const QImage &image, const QList<QColor> &colors) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            bool known = testsupport::nearColor(pixel, Qt::black);
            for (const QColor &color : colors) {
                known = known || testsupport::nearColor(pixel, color);
            }
            if (!known) {
                return QStringLiteral("%1 at %2,%3 of %4x%5")
                    .arg(QColor(pixel).name())
                    .arg(x)
                    .arg(y)
                    .arg(image.width())
                    .arg(image.height());
            }
        }
    }
    return {};
}

// How much of WINDOW's client area, from its top-left corner, is on the screen now: the window
// manager sizes the client and its frame one after the other, and a part of the client outside
// the frame shows the windows beneath.
QSize visibleClientSize(const QWidget &window) {
    auto *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto client = static_cast<xcb_window_t>(window.winId());
    const testsupport::XcbReply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr));
    const testsupport::XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, client), nullptr));
    if (!inner || !tree) {
        return {};
    }
    QSize visible(inner->width, inner->height);
    if (tree->parent != tree->root) {
        const testsupport::XcbReply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, tree->parent), nullptr));
        if (!frame) {
            return {};
        }
        visible = visible.boundedTo(QSize(frame->width - inner->x, frame->height - inner->y));
    }
    return visible;
}

struct Program {
    Form1 form1{varnopi::engineComponentFactory()};

    explicit Program(const QStringList &entries) {
        form1.show();
        form1.List1_OLEDragDrop(entries);
        form1.List1->setCurrentRow(0);
    }
    MpvComponent &component() { return static_cast<MpvComponent &>(form1.player().ActiveMovie1()); }
};

} // namespace

class FirstPictureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newWindowShowsNoWhite();
    void newFileFirstFrameAtItsSize();
};

void FirstPictureTest::newWindowShowsNoWhite() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString red = dir.filePath(QStringLiteral("red.mp4"));
    QVERIFY(makeSolidClip(red, QStringLiteral("red"), QSize(320, 240)));
    Program program({red});
    QVERIFY(QTest::qWaitForWindowExposed(&program.form1));
    Form2 &player = program.form1.player();
    QSignalSpy frames(&program.component(), &MpvComponent::frameDrawn);

    program.form1.List1_DblClick();
    // Every turn of the event loop from the window's show until the picture has been up a
    // while: the component's area above its bar is black or red, whatever its size is then.
    QElapsedTimer clock;
    clock.start();
    int looked = 0;
    while (frames.count() < 10 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const MpvComponent &component = program.component();
        const int above = component.height() - ControlBar::BarHeight;
        if (!player.isVisible() || above <= 0) {
            continue;
        }
        // Read from the window itself, as much of it as is on the screen: a size the window
        // manager has not applied yet would read the windows beneath.
        const QRect wanted(component.x(), component.y(), component.width(), above);
        const QRect area = wanted.intersected(QRect(QPoint(), visibleClientSize(player)));
        if (area.isEmpty()) {
            continue;
        }
        const QImage shot =
            QGuiApplication::primaryScreen()
                ->grabWindow(player.winId(), area.x(), area.y(), area.width(), area.height())
                .toImage();
        const QString stray = strayPixel(shot, {Qt::red});
        QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("after %1 ms, %2 frames: %3")
                                                 .arg(clock.elapsed())
                                                 .arg(frames.count())
                                                 .arg(stray)));
        ++looked;
    }
    QCOMPARE_GE(frames.count(), 10);
    QVERIFY(looked > 0);
}

void FirstPictureTest::newFileFirstFrameAtItsSize() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.mp4"));
    const QString large = dir.filePath(QStringLiteral("large.mp4"));
    QVERIFY(makeSolidClip(small, QStringLiteral("red"), QSize(320, 240)));
    QVERIFY(makeSolidClip(large, QStringLiteral("lime"), QSize(1280, 720)));
    Program program({small, large});
    QSignalSpy reports(&program.form1.player().ActiveMovie1(), &MediaComponent::StateChange);
    QSignalSpy frames(&program.component(), &MpvComponent::frameDrawn);
    program.form1.List1_DblClick();
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 3, 10000);
    VideoView *view = videoView();
    QVERIFY(view != nullptr);
    const QSize smallSize = view->size();

    // Each frame put up after the second double-click, read off the screen as it is put up:
    // the old file's, black, or the new file's over the whole of the view at its new size. A
    // frame of the new file at the old size, or in a window that has not grown yet, shows
    // otherwise.
    QStringList wrong;
    QList<QSize> greenAt;
    connect(&program.component(), &MpvComponent::frameDrawn, this, [&] {
        const QImage shot = grab(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
        const QRgb middle = shot.pixel(shot.width() / 2, shot.height() / 2);
        if (testsupport::nearColor(middle, Qt::green)) {
            greenAt.append(view->size());
            if (const QString stray = strayPixel(shot, {Qt::green}); !stray.isEmpty()) {
                wrong.append(stray);
            }
        } else if (!testsupport::nearColor(middle, Qt::red) &&
                   !testsupport::nearColor(middle, Qt::black)) {
            wrong.append(QColor(middle).name() + QStringLiteral(" in the middle"));
        }
    });
    program.form1.List1->setCurrentRow(1);
    program.form1.List1_DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(greenAt.size() >= 5, 10000);
    const QSize largeSize = view->size();
    QVERIFY(largeSize.width() > smallSize.width() * 3);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    for (const QSize &at : std::as_const(greenAt)) {
        QCOMPARE(at, largeSize);
    }
}

QTEST_MAIN(FirstPictureTest)
#include "tst_firstpicture.moc"
