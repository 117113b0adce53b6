// What the user does at the player, against the real component and engine: keys typed, clicks
// on the picture and the bar, the volume, and full screen with the bar that comes and goes.
// Needs an X server with a window manager, xdotool and the files of make-media.sh.
#include "base/PlayerCodes.h"
#include "component/ControlBar.h"
#include "component/VolumeControl.h"
#include "engine/MpvComponent.h"
#include "support/BarButtons.h"
#include "support/ComponentRig.h"
#include "support/Pixels.h"
#include "support/RealDrag.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using testsupport::kBarOnly;
using testsupport::media;
using testsupport::Rig;

class PlayerInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysReachKeyPress_data();
    void keysReachKeyPress();
    void keysAndClicksOverTheVideo();
    void volumeReachesTheEngine_data();
    void volumeReachesTheEngine();
    void playerKeys();
    void fullScreen_data();
    void fullScreen();
    void fullScreenSoundOnly();
    void windowGoesInFullScreen_data();
    void windowGoesInFullScreen();
};

void PlayerInputTest::keysReachKeyPress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<std::int16_t>>("codes");

    QTest::newRow("navigation keys")
        << QStringLiteral("123")
        << QList<std::int16_t>{NavigationKey::Previous, NavigationKey::Same, NavigationKey::Next};
    QTest::newRow("letter and space") << QStringLiteral("a ") << QList<std::int16_t>{97, 32};
    QTest::newRow("kana") << QStringLiteral("あ") << QList<std::int16_t>{0x3042};
    // Outside the BMP: two UTF-16 units, each as a signed 16-bit code.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600")
                                    << QList<std::int16_t>{static_cast<std::int16_t>(0xD83D),
                                                           static_cast<std::int16_t>(0xDE00)};
}

void PlayerInputTest::keysReachKeyPress() {
    QFETCH(QString, text);
    QFETCH(QList<std::int16_t>, codes);

    Rig rig;
    // Exposed, not necessarily active: other tests may share the display and its focus.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    // A click anywhere in it gives the component the focus; nothing inside it takes the keys.
    const auto *time = rig.component->findChild<QLabel *>(QStringLiteral("Time"));
    const QPoint spot = time->mapTo(rig.component.data(), time->rect().center());
    QTest::mouseClick(rig.component->childAt(spot), Qt::LeftButton, {},
                      rig.component->childAt(spot)->mapFrom(rig.component, spot));
    QCOMPARE(rig.window.focusWidget(), rig.component.data());
    const auto inner = rig.component->findChildren<QWidget *>();
    for (const QWidget *child : inner) {
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }

    // One key event per character, as typed; a character outside the BMP is one event too.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype units = text.at(at).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, rig.window.focusWidget(), Qt::Key_unknown,
                            text.mid(at, units), Qt::NoModifier);
        at += units;
    }
    QCOMPARE(rig.keys, codes);
    QCOMPARE(rig.log(), QString());
}

void PlayerInputTest::keysAndClicksOverTheVideo() {
    // Real pointer and keys through the X server: the video is a native window of its own, and
    // a click on it or a key typed with the pointer over it must still reach the component.
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);
    const auto xdotool = [](const QStringList &args) {
        return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
    };
    const auto clickAt = [&](QPoint global) {
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    };

    // Another window is active, as the playlist window is after a double-click on the list.
    QWidget other;
    other.setGeometry(rig.window.geometry().translated(rig.window.frameGeometry().width() + 20, 0));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QVERIFY(clickAt(rig.component->mapToGlobal(QPoint(160, 120)))); // the middle of the video
    QTRY_COMPARE(QApplication::focusWidget(), rig.component.data());
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("12")}));
    QTRY_COMPARE(rig.keys, (QList<std::int16_t>{NavigationKey::Previous, NavigationKey::Same}));

    // The bar below the video takes its clicks: its first button pauses.
    const auto *playPause = testsupport::playPauseButton(*rig.component);
    QVERIFY(playPause != nullptr);
    QVERIFY(clickAt(playPause->mapToGlobal(playPause->rect().center())));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1"), 5000);
    rig.component->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>0"), 5000);
}

void PlayerInputTest::volumeReachesTheEngine_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QList<std::int16_t>>("keys");

    QTest::newRow("slider") << QStringLiteral("slider") << 40.0 << false << QList<std::int16_t>{};
    QTest::newRow("down twice") << QStringLiteral("down down") << 90.0 << false
                                << QList<std::int16_t>{};
    QTest::newRow("up stops at 100")
        << QStringLiteral("up") << 100.0 << false << QList<std::int16_t>{};
    QTest::newRow("wheel over the picture")
        << QStringLiteral("wheel") << 90.0 << false << QList<std::int16_t>{};
    QTest::newRow("mute button") << QStringLiteral("button") << 100.0 << true
                                 << QList<std::int16_t>{};
    // The character is still the program's, whatever the component does with it.
    QTest::newRow("m key") << QStringLiteral("m") << 100.0 << true << QList<std::int16_t>{109};
    QTest::newRow("m twice") << QStringLiteral("m m") << 100.0 << false
                             << QList<std::int16_t>{109, 109};
}

void PlayerInputTest::volumeReachesTheEngine() {
    QFETCH(QString, how);
    QFETCH(double, volume);
    QFETCH(bool, muted);
    QFETCH(QList<std::int16_t>, keys);

    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    const MpvComponent &engine = *rig.component;
    QCOMPARE(engine.engineDouble("volume"), std::optional<double>(100.0));

    auto *slider = rig.component->findChild<QSlider *>(QStringLiteral("Volume"));
    auto *toggle = rig.component->findChild<QToolButton *>(QStringLiteral("Mute"));
    QCOMPARE(slider->accessibleName(), QStringLiteral("音量"));
    QCOMPARE(toggle->accessibleName(), QStringLiteral("ミュート"));

    const QStringList steps = how.split(QLatin1Char(' '));
    for (const QString &step : steps) {
        if (step == QLatin1String("slider")) {
            slider->setValue(40); // as a drag or a click on the groove does
        } else if (step == QLatin1String("down")) {
            QTest::keyClick(rig.component.data(), Qt::Key_Down);
        } else if (step == QLatin1String("up")) {
            QTest::keyClick(rig.component.data(), Qt::Key_Up);
        } else if (step == QLatin1String("m")) {
            QTest::keyClick(rig.component.data(), Qt::Key_M, Qt::NoModifier);
        } else if (step == QLatin1String("button")) {
            QTest::mouseClick(toggle, Qt::LeftButton);
        } else if (step == QLatin1String("wheel")) {
            const QPoint middle(rig.component->width() / 2, rig.component->height() / 3);
            QWheelEvent turn(middle, rig.component->mapToGlobal(middle), QPoint(),
                             QPoint(0, -2 * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rig.component.data(), &turn);
        }
    }
    const auto engineVolume = [&engine] { return engine.engineDouble("volume").value_or(-1.0); };
    const auto engineMuted = [&engine] { return engine.engineFlag("mute").value_or(false); };
    QTRY_COMPARE_WITH_TIMEOUT(engineVolume(), volume, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(engineMuted(), muted, 3000);
    QCOMPARE(rig.keys, keys);
    // The bar shows what the engine plays at.
    QTRY_COMPARE(slider->value(), static_cast<int>(volume));
    QTRY_COMPARE(toggle->accessibleName(),
                 muted ? QStringLiteral("ミュート解除") : QStringLiteral("ミュート"));

    // Kept for the next file.
    rig.component->setFileName(media(QStringLiteral("audio-48000.ogg")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log().startsWith(QStringLiteral("0>2 2>2")), 10000);
    QCOMPARE(engineVolume(), volume);
    QCOMPARE(engineMuted(), muted);
    QCOMPARE(rig.component->state().volume(), static_cast<int>(volume));
}

void PlayerInputTest::playerKeys() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QSignalSpy seeks(rig.component.data(), &MediaComponent::seeked);
    rig.component->setFileName(media(QStringLiteral("video-quarters.mp4"))); // 10 s
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);

    QTest::keyClick(rig.component.data(), Qt::Key_Space, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1"), 5000);
    QCOMPARE(rig.keys, QList<std::int16_t>{32}); // still reported as typed
    const double at = rig.component->state().position();

    // Each seek is told once the engine is there, with the position it reached.
    QTest::keyClick(rig.component.data(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(rig.component->state().position() >= at + 4.9, 5000);
    QTRY_COMPARE(seeks.size(), 1);
    QCOMPARE(seeks.at(0).at(0).toDouble(), rig.component->state().position());
    QTest::keyClick(rig.component.data(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(rig.component->state().position() <= at + 0.1, 5000);
    QTRY_COMPARE(seeks.size(), 2);
    QCOMPARE(seeks.at(1).at(0).toDouble(), rig.component->state().position());

    QTest::keyClick(rig.component.data(), Qt::Key_Space, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>2"), 5000);
    // Arrows are no characters: nothing more reached the program.
    QCOMPARE(rig.keys, (QList<std::int16_t>{32, 32}));
    // With Ctrl a key is the desktop's.
    QTest::keyClick(rig.component.data(), Qt::Key_Down, Qt::ControlModifier);
    QTest::qWait(300);
    QCOMPARE(rig.component->engineDouble("volume"), std::optional<double>(100.0));
}

namespace {

// The pointer moved over `spot`, through the X server, ending somewhere it was not before.
bool movePointerOver(QPoint spot) {
    return testsupport::xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"),
         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
         QString::number(spot.x()), QString::number(spot.y()), QStringLiteral("mousemove_relative"),
         QStringLiteral("3"), QStringLiteral("3")});
}

struct Probe {
    QPoint at; // on the screen
    QColor color;
    const char *what;
};

// The probes the screen does not show as expected, named; empty when all match.
QString screenMismatches(const QList<Probe> &probes) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QStringList wrong;
    for (const Probe &probe : probes) {
        const QRgb pixel = shot.valid(probe.at) ? shot.pixel(probe.at) : 0;
        if (!testsupport::nearColor(pixel, probe.color)) {
            wrong.append(QStringLiteral("%1 at %2,%3 is %4")
                             .arg(QLatin1String(probe.what))
                             .arg(probe.at.x())
                             .arg(probe.at.y())
                             .arg(QColor(pixel).name()));
        }
    }
    return wrong.join(QStringLiteral("; "));
}

// Four solid quarters, 320x256: the shape of the test screen, so that full screen is all picture.
const QSize kQuarters(320, 256);
const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

} // namespace

void PlayerInputTest::fullScreen_data() {
    QTest::addColumn<bool>("beforeThePut");
    QTest::newRow("mode put, then run") << false;
    QTest::newRow("mode put, then the next start") << true;
}

void PlayerInputTest::fullScreen() {
    QFETCH(bool, beforeThePut);

    const QSize normal = kQuarters + QSize(0, ControlBar::BarHeight);
    Rig rig;
    rig.window.setFixedSize(normal); // like the player window
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QSignalSpy frames(rig.component.data(), &MpvComponent::frameDrawn);
    rig.component->setFocus();
    if (beforeThePut) {
        rig.component->setFullScreenMode(true);
    }
    rig.component->setFileName(media(QStringLiteral("video-quarters-5x4.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    if (!beforeThePut) {
        QVERIFY(!rig.window.isFullScreen()); // the mode alone does nothing visible yet
        rig.component->pause();
        rig.component->setFullScreenMode(true);
        QVERIFY(!rig.window.isFullScreen());
        rig.component->run();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isFullScreen(), 5000);
    const QSize screen = rig.window.screen()->size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.size(), screen, 5000);
    QTRY_COMPARE(rig.component->geometry(), rig.window.rect()); // the picture fills it
    auto *bar = rig.component->findChild<ControlBar *>();
    const auto *box = rig.component->findChild<QWidget *>(QStringLiteral("VideoBox"));
    QVERIFY(!bar->isVisible());
    QCOMPARE(box->geometry(), rig.window.rect());
    const qsizetype framesBefore = frames.count();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > framesBefore, 5000); // and is still drawn
    QCOMPARE(rig.component->cursor().shape(), Qt::BlankCursor);

    // Where the picture lies on the screen: all of it, if the screen has the picture's shape.
    QRect picture(rig.window.mapToGlobal(QPoint(0, 0)),
                  kQuarters.scaled(screen, Qt::KeepAspectRatio));
    picture.moveCenter(QRect(rig.window.mapToGlobal(QPoint(0, 0)), screen).center());
    const int inset = 8;
    const int barMiddle = picture.bottom() - ControlBar::BarHeight / 2;
    const QList<Probe> pictureAboveBar{
        {picture.topLeft() + QPoint(inset, inset), kRed, "top left"},
        {picture.topRight() + QPoint(-inset, inset), kLime, "top right"},
        {picture.bottomLeft() + QPoint(inset, -ControlBar::BarHeight - inset), kBlue,
         "bottom left, above the bar"},
        {picture.bottomRight() + QPoint(-inset, -ControlBar::BarHeight - inset), kYellow,
         "bottom right, above the bar"},
    };
    // The bar's own margins, at both ends of the bottom edge.
    const QPoint barLeft(picture.left() + 1, barMiddle);
    const QPoint barRight(picture.right() - 1, barMiddle);
    QTRY_COMPARE_WITH_TIMEOUT(screenMismatches(pictureAboveBar +
                                               QList<Probe>{
                                                   {barLeft, kBlue, "bottom edge, left"},
                                                   {barRight, kYellow, "bottom edge, right"},
                                               }),
                              QString(), 5000);

    // A move of the mouse brings the bar up over the bottom edge of the picture, which keeps
    // the whole screen; the keys and the wheel still reach the component meanwhile. After a rest
    // the bar goes again, with the cursor.
    const QPoint middle = rig.window.mapToGlobal(QPoint(screen.width() / 2, screen.height() / 2));
    QVERIFY(movePointerOver(middle));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->mapToGlobal(QPoint(0, 0)),
             rig.window.mapToGlobal(QPoint(0, screen.height() - ControlBar::BarHeight)));
    QCOMPARE(bar->size(), QSize(screen.width(), ControlBar::BarHeight));
    QCOMPARE(rig.component->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(box->geometry(), rig.window.rect());
    const QColor barGround = bar->palette().color(QPalette::Window);
    QTRY_COMPARE_WITH_TIMEOUT(screenMismatches(pictureAboveBar +
                                               QList<Probe>{
                                                   {barLeft, barGround, "the bar, left"},
                                                   {barRight, barGround, "the bar, right"},
                                               }),
                              QString(), 2000);
    // A turn of the wheel over the bar's free space sets the level, as it does in the window.
    const auto *time = bar->findChild<QLabel *>(QStringLiteral("Time"));
    const QPoint onTime = time->mapToGlobal(time->rect().center());
    QVERIFY(testsupport::xdotool({QStringLiteral("mousemove"), QString::number(onTime.x()),
                                  QString::number(onTime.y()), QStringLiteral("click"),
                                  QStringLiteral("5")}));
    QTRY_COMPARE(rig.component->engineDouble("volume"), std::optional<double>(95.0));
    QVERIFY(testsupport::xdotool(
        {QStringLiteral("key"), QStringLiteral("3"), QStringLiteral("space")}));
    QTRY_COMPARE(rig.keys, (QList<std::int16_t>{NavigationKey::Next, 32}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log().right(3), QStringLiteral("2>1"), 2000); // Space paused
    // A click on the bar's button acts, and the bar takes no focus: the player window keeps it,
    // the component within, and the next key reaches it.
    const auto *playPause = testsupport::playPauseButton(*rig.component);
    QVERIFY(playPause != nullptr);
    const QPoint onButton = playPause->mapToGlobal(playPause->rect().center());
    QVERIFY(testsupport::xdotool({QStringLiteral("mousemove"), QString::number(onButton.x()),
                                  QString::number(onButton.y()), QStringLiteral("click"),
                                  QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log().right(3), QStringLiteral("1>2"), 2000);
    QCOMPARE(QApplication::activeWindow(), &rig.window);
    QCOMPARE(QApplication::focusWidget(), rig.component.data());
    QVERIFY(testsupport::xdotool({QStringLiteral("key"), QStringLiteral("1")}));
    QTRY_COMPARE(rig.keys, (QList<std::int16_t>{NavigationKey::Next, 32, NavigationKey::Previous}));
    QVERIFY(bar->isVisible());
    QVERIFY(movePointerOver(middle)); // off the bar, which stays up while the pointer is on it
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 4000);
    QCOMPARE(rig.component->cursor().shape(), Qt::BlankCursor);
    QCOMPARE(box->geometry(), rig.window.rect());
    QTRY_COMPARE_WITH_TIMEOUT(screenMismatches(pictureAboveBar +
                                               QList<Probe>{
                                                   {barLeft, kBlue, "bottom edge, left"},
                                                   {barRight, kYellow, "bottom edge, right"},
                                               }),
                              QString(), 2000);

    rig.keys.clear();
    rig.window.sizesOnLeavingFullScreen.clear();
    QTest::keyClick(rig.component.data(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.window.isFullScreen(), 5000);
    QCOMPARE(rig.component->size(), normal);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->parentWidget(), rig.component.data()); // back below the picture
    QCOMPARE(bar->geometry(),
             QRect(0, kQuarters.height(), kQuarters.width(), ControlBar::BarHeight));
    // Already back at its size when the window refits itself on leaving full screen.
    QVERIFY(!rig.window.sizesOnLeavingFullScreen.isEmpty());
    QCOMPARE(rig.window.sizesOnLeavingFullScreen.constFirst(), normal);
    QCOMPARE(rig.keys, QList<std::int16_t>()); // Esc only left full screen

    // Esc also ended the mode: running again stays in the window.
    rig.component->run();
    QTest::qWait(300);
    QVERIFY(!rig.window.isFullScreen());
    const QString expected =
        beforeThePut ? QStringLiteral("0>2 2>1 1>2") : QStringLiteral("0>2 2>1 1>2 2>1 1>2");
    QCOMPARE(rig.log().left(expected.size()), expected);
}

void PlayerInputTest::fullScreenSoundOnly() {
    // Nothing to watch: the file's name and the bar on a dark ground, not a black screen.
    QTemporaryDir dir;
    const QString name = QStringLiteral("音だけの曲・テスト.ogg");
    QVERIFY(QFile::copy(media(QStringLiteral("audio-48000.ogg")), dir.filePath(name)));
    Rig rig;
    rig.window.setFixedSize(kBarOnly);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.component->setFullScreenMode(true);
    rig.component->setFileName(dir.filePath(name));
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isFullScreen(), 5000);
    const QSize screen = rig.window.screen()->size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.window.size(), screen, 5000);
    const auto shownName = [&rig, &name]() -> QLabel * {
        auto *label = rig.component->findChild<QLabel *>(QStringLiteral("SoundOnlyName"));
        const bool shown = label != nullptr && label->isVisible() && label->text() == name;
        return shown ? label : nullptr;
    };
    QTRY_VERIFY(shownName() != nullptr);
    QLabel *label = shownName();
    QCOMPARE(label->geometry(), rig.component->rect());
    QVERIFY(!rig.component->findChild<QWidget *>(QStringLiteral("VideoBox"))->isVisible());
    auto *bar = rig.component->findChild<ControlBar *>();
    QTest::qWait(2500); // longer than the rest that hides the bar over a picture
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->mapToGlobal(QPoint(0, 0)),
             rig.window.mapToGlobal(QPoint(0, screen.height() - ControlBar::BarHeight)));
    QCOMPARE(rig.component->cursor().shape(), Qt::ArrowCursor);
    const QPoint origin = rig.window.mapToGlobal(QPoint(0, 0));
    const QColor ground = label->palette().color(QPalette::Window);
    const QColor barGround = bar->palette().color(QPalette::Window);
    QCOMPARE(screenMismatches({
                 {origin + QPoint(8, 8), ground, "dark ground, top left"},
                 {origin + QPoint(screen.width() - 8, screen.height() / 4), ground,
                  "dark ground, right"},
                 {origin + QPoint(1, screen.height() - ControlBar::BarHeight / 2), barGround,
                  "the bar, left"},
                 {origin + QPoint(screen.width() - 2, screen.height() - ControlBar::BarHeight / 2),
                  barGround, "the bar, right"},
             }),
             QString());
    // The name is written out, not left blank: light text across the middle of the ground.
    const QImage middle =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y() + screen.height() / 2 - 40, screen.width(), 80)
            .toImage();
    int lit = 0;
    for (int y = 0; y < middle.height(); ++y) {
        for (int x = 0; x < middle.width(); ++x) {
            lit += qGray(middle.pixel(x, y)) > 0x80 ? 1 : 0;
        }
    }
    QVERIFY2(lit > 200, qPrintable(QString::number(lit)));
    rig.component->setFullScreenMode(false);
    QTRY_VERIFY(!rig.window.isFullScreen());
    QVERIFY(!label->isVisible());
    QVERIFY(bar->isVisible());
}

void PlayerInputTest::windowGoesInFullScreen_data() {
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("hidden (the close box), then shown again") << false;
    QTest::newRow("torn down, as at the end of the program") << true;
}

void PlayerInputTest::windowGoesInFullScreen() {
    // Full screen ends with the window; the bar comes back to the component, or goes with it.
    QFETCH(bool, destroyed);

    auto rig = std::make_unique<Rig>();
    QVERIFY(QTest::qWaitForWindowExposed(&rig->window));
    rig->component->setFullScreenMode(true);
    rig->component->setFileName(media(QStringLiteral("video-silent.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(rig->window.isFullScreen(), 5000);
    const QPointer<ControlBar> bar = rig->component->findChild<ControlBar *>();
    if (destroyed) {
        rig.reset();
        QVERIFY(bar.isNull());
        return;
    }
    rig->window.hide();
    QTRY_COMPARE(bar->parentWidget(), rig->component.data());
    rig->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig->window));
    QVERIFY(!rig->window.isFullScreen());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(0, testsupport::kVideo.height() - ControlBar::BarHeight,
                                    testsupport::kVideo.width(), ControlBar::BarHeight));
}

QTEST_MAIN(PlayerInputTest)

#include "tst_playerinput.moc"
