// Where the player window goes and how large it gets: after each fit its frame lies within the
// screen's available area, wherever it was and whatever size the component takes. Needs the X
// server with its window manager (the frame is the manager's) and the files of make-media.sh.
#include "app/Varnopi.h"
#include "base/PlayerCodes.h"
#include "component/ControlBar.h"
#include "component/MediaComponent.h"
#include "fakes/FakeMediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

using testsupport::media;

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString describe(const QRect &r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The player window, shown with its frame's top-left corner put at `from` (as far as the
// window manager lets it go there).
void showAt(Form2 &player, QPoint from) {
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    QTRY_VERIFY(player.frameGeometry() != player.geometry()); // the frame is known
    player.move(from);
    QTest::qWait(200);
}

// Along each side, the frame within the available area; where it is longer than the area, it
// starts where the area starts, so that its title bar and close box stay within reach. Across, a
// client area that fits lies within the area, the frame's side borders past its edges.
bool onScreen(const QRect &frame, const QRect &client) {
    const QRect screen = available();
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        return start >= areaStart && start + length <= areaStart + areaLength;
    };
    const auto fits = [&](int start, int length, int areaStart, int areaLength) {
        return length <= areaLength ? within(start, length, areaStart, areaLength)
                                    : start == areaStart;
    };
    const bool across = frame.width() > screen.width() && client.width() <= screen.width()
                            ? within(client.x(), client.width(), screen.x(), screen.width())
                            : fits(frame.x(), frame.width(), screen.x(), screen.width());
    return across && fits(frame.y(), frame.height(), screen.y(), screen.height());
}

// On screen, and staying there once the window manager is done.
void verifyOnScreen(const Form2 &player) {
    // Text, not a pointer: the message must outlive the call that makes it.
    const auto placed = [&] {
        return describe(player.frameGeometry()) + QStringLiteral(", client ") +
               describe(player.geometry());
    };
    QTRY_VERIFY2(onScreen(player.frameGeometry(), player.geometry()), qPrintable(placed()));
    QTest::qWait(300);
    QVERIFY2(onScreen(player.frameGeometry(), player.geometry()), qPrintable(placed()));
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitKeepsTheFrameOnScreen_data();
    void fitKeepsTheFrameOnScreen();
    void videoAtTheScreensSize_data();
    void videoAtTheScreensSize();
};

void PlacementTest::fitKeepsTheFrameOnScreen_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QSize>("component");
    QTest::addColumn<bool>("whileHidden"); // fitted while put away, then shown again

    const QRect screen = available();
    const QPoint nearBottomRight = screen.bottomRight() - QPoint(300, 100);
    QTest::newRow("grows past the bottom right") << nearBottomRight << QSize(640, 508) << false;
    QTest::newRow("grows past the bottom right while hidden")
        << nearBottomRight << QSize(640, 508) << true;
    QTest::newRow("partly above and left of the screen")
        << screen.topLeft() - QPoint(150, 80) << QSize(320, 268) << false;
    QTest::newRow("as wide as the screen")
        << screen.topLeft() + QPoint(40, 40) << QSize(screen.width(), 268) << false;
    QTest::newRow("as tall as the screen")
        << screen.topLeft() + QPoint(40, 40) << QSize(320, screen.height()) << false;
    QTest::newRow("larger than the screen")
        << nearBottomRight << screen.size() + QSize(300, 200) << false;
}

void PlacementTest::fitKeepsTheFrameOnScreen() {
    QFETCH(QPoint, from);
    QFETCH(QSize, component);
    QFETCH(bool, whileHidden);

    FakeMediaComponent *fake = nullptr;
    Form1 form1([&fake](QWidget *parent) { return fake = new FakeMediaComponent(parent); });
    Form2 &player = form1.player();
    showAt(player, from);
    if (whileHidden) {
        player.close();
    }
    fake->resize(component);
    fake->report(PlayerState::Stopped, PlayerState::Running);
    if (whileHidden) {
        player.show();
    }
    QCOMPARE(player.size(), component);
    verifyOnScreen(player);
}

void PlacementTest::videoAtTheScreensSize_data() {
    QTest::addColumn<QString>("file");
    // The side the picture was scaled down along to take the whole screen; none for a picture
    // shown at its own size.
    QTest::addColumn<Qt::Orientations>("limit");

    QTest::newRow("wide") << QStringLiteral("video-3000x2000.mp4")
                          << Qt::Orientations(Qt::Horizontal);
    QTest::newRow("tall") << QStringLiteral("video-2000x3000.mp4")
                          << Qt::Orientations(Qt::Vertical);
    // Only the frame's side borders do not fit: scaled for them, every frame would be
    // resampled and blurred.
    QTest::newRow("as wide as the screen")
        << QStringLiteral("video-1280x720.mp4") << Qt::Orientations();
}

void PlacementTest::videoAtTheScreensSize() {
    QFETCH(QString, file);
    QFETCH(Qt::Orientations, limit);
    if (limit == Qt::Orientations() && available().width() != 1280) {
        QSKIP("the clip is made for a screen 1280 pixels wide");
    }

    Form1 form1(varnopi::engineComponentFactory());
    form1.List1_OLEDragDrop(QStringList{media(file)});
    form1.List1->setCurrentRow(0);
    Form2 &player = form1.player();
    showAt(player, available().center());
    QSignalSpy reports(&player.ActiveMovie1(), &MediaComponent::StateChange);
    form1.List1_DblClick();
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    QCOMPARE(reports.first().at(1).toInt(), int(MediaComponent::Running));

    verifyOnScreen(player);
    // As large as the screen allows: the frame is the window manager's real one, not a guess.
    const QRect frame = player.frameGeometry();
    const QRect client = player.geometry();
    const QSize picture = player.ActiveMovie1().size() - QSize(0, ControlBar::BarHeight);
    if (limit == Qt::Orientations()) {
        QCOMPARE(picture, QSize(1280, 720));
    } else if (limit == Qt::Horizontal) {
        QCOMPARE(client.width(), available().width());
    } else {
        // The title bar above, the client area below it down to the screen's bottom edge.
        QCOMPARE(frame.y(), available().y());
        QCOMPARE(client.bottom(), available().bottom());
    }
    qInfo("%s: frame %s, client %s, screen %s", qPrintable(file), qPrintable(describe(frame)),
          qPrintable(describe(client)), qPrintable(describe(available())));
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    PlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
