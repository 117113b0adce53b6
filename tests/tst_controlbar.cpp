// The player's bar on its own: a click on the groove jumps there, a drag seeks once, and the
// engine moving the slider asks for nothing; the names of tracks, the speed steps, and the menu
// and the slider's chapters as a state written directly shows them. Needs neither the engine
// nor a display.
#include "component/ComponentLayout.h"
#include "component/ControlBar.h"
#include "component/MediaMenu.h"
#include "component/MediaState.h"
#include "component/PlayerKeys.h"
#include "component/SeekSlider.h"

#include <QMenu>

#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// Drives a ControlBar without any engine: the tests set its values directly or write a MediaState
// that the bar follows, then read back what the bar shows and which signals it sends. Signal spies
// stand where the engine would listen, so a request to seek, or a choice of track or speed, can be
// counted without anything acting on it. Two tables check the free functions trackLabel and
// speedStep, whose results turn up again as entries of the menu in the last test.
class ControlBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barClickJumps();
    void trackNames_data();
    void trackNames();
    void speedSteps_data();
    void speedSteps();
    void menuAndSliderFollowTheState();
};

// With a duration of 10 s a fraction of the groove reads directly as time: three quarters is about
// 7.5 s, one quarter about 2.5 s. The accepted ranges are a second or more wide on each side, so
// the width of the handle and the margins of the style do not matter.
void ControlBarTest::barClickJumps() {
    ControlBar bar;
    bar.resize(ComponentLayout::barWidth, ControlBar::BarHeight);
    bar.setDuration(10.0);
    bar.setPosition(1.0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Made after the duration and position are set, so that the counts below start with the mouse.
    QSignalSpy seeks(&bar, &ControlBar::seekRequested);
    auto *slider = bar.findChild<QSlider *>(QStringLiteral("Seek"));
    QVERIFY(slider != nullptr);

    // A click three quarters along the groove goes there, not a page step towards it.
    const QPoint threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, threeQuarters);
    QCOMPARE(seeks.count(), 1);
    const double target = seeks.at(0).at(0).toDouble();
    QVERIFY2(target > 6.5 && target < 8.5, QByteArray::number(target).constData());

    // A drag seeks once, where it is let go.
    QTest::mousePress(slider, Qt::LeftButton, {}, threeQuarters);
    // The press was at 7.5 s and the release is at 2.5 s. One more signal, carrying the later
    // place, shows that neither the press nor the move asked for a seek of its own.
    QTest::mouseMove(slider, QPoint(slider->width() / 4, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {},
                        QPoint(slider->width() / 4, slider->height() / 2));
    QCOMPARE(seeks.count(), 2);
    const double dragged = seeks.at(1).at(0).toDouble();
    QVERIFY2(dragged > 1.5 && dragged < 3.5, QByteArray::number(dragged).constData());

    // The engine's position moving the slider is no request to seek.
    bar.setPosition(2.0);
    // A new duration changes what the slider's place means, so it is checked along with the
    // position. The count stays at the two seeks made by mouse.
    bar.setDuration(20.0);
    QCOMPARE(seeks.count(), 2);
}

void ControlBarTest::trackNames_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");

    QTest::newRow("Japanese, three letters") << "jpn"
                                             << ""
                                             << ""
                                             << "日本語";
    QTest::newRow("English, two letters") << "en"
                                          << ""
                                          << ""
                                          << "English";
    // Language and title are joined by a dash, the language first.
    QTest::newRow("language and title") << "eng"
                                        << "Commentary"
                                        << ""
                                        << "English — Commentary";
    QTest::newRow("title alone") << ""
                                 << "Commentary"
                                 << ""
                                 << "Commentary";
    QTest::newRow("a file beside") << ""
                                   << ""
                                   << "film.ja.srt"
                                   << "film.ja.srt";
    QTest::newRow("a file beside, its language") << "ja"
                                                 << ""
                                                 << "film.ja.srt"
                                                 << "日本語 — film.ja.srt";
    // ISO 639-2 keeps "qaa" for local use, so there is no language name to find for it.
    QTest::newRow("an unknown code as it is") << "qaa"
                                              << ""
                                              << ""
                                              << "qaa";
    // The 3 is the track id that trackNames() gives to each row.
    QTest::newRow("nothing: its number") << ""
                                         << ""
                                         << ""
                                         << "#3";
}

void ControlBarTest::trackNames() {
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QCOMPARE(trackLabel({MediaTrack::Kind::Sound, 3, language, title, fileName, false}), name);
}

// The steps are those of the speed menu: 0.5, 0.75, 1, 1.25, 1.5 and 2. A direction of 1 asks for
// the next faster one and -1 for the next slower one; at either end the speed stays.
void ControlBarTest::speedSteps_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("next");

    QTest::newRow("faster from 1") << 1.0 << 1 << 1.25;
    QTest::newRow("slower from 1") << 1.0 << -1 << 0.75;
    QTest::newRow("faster at the fastest") << 2.0 << 1 << 2.0;
    QTest::newRow("slower at the slowest") << 0.5 << -1 << 0.5;
    // A speed set from outside (the desktop) between two steps goes to the next step.
    QTest::newRow("faster from 1.1") << 1.1 << 1 << 1.25;
    // Slower from 1.1 is 1.0, the nearest step below, and not 0.75.
    QTest::newRow("slower from 1.1") << 1.1 << -1 << 1.0;
}

void ControlBarTest::speedSteps() {
    QFETCH(double, speed);
    QFETCH(int, direction);
    QFETCH(double, next);
    QCOMPARE(speedStep(speed, direction), next);
}

// The bar follows the state while it is still empty, so whatever it shows later must have come
// through the state's changes.
void ControlBarTest::menuAndSliderFollowTheState() {
    MediaState state;
    ControlBar bar;
    bar.follow(state);
    using enum MediaTrack::Kind;
    const auto track = [](MediaTrack::Kind kind, std::int64_t id, const char *language,
                          const char *title, const char *fileName, bool selected) {
        return MediaTrack{kind,
                          id,
                          QString::fromUtf8(language),
                          QString::fromUtf8(title),
                          QString::fromUtf8(fileName),
                          selected};
    };
    // Sound and subtitle tracks are numbered apart: the ids 1 and 2 occur in both kinds, so an id
    // means a track only together with its kind.
    state.setTracks({track(Sound, 1, "jpn", "", "", true),
                     track(Sound, 2, "eng", "Commentary", "", false),
                     track(Subtitle, 1, "eng", "", "", false),
                     track(Subtitle, 2, "", "", "film.ja.srt", true)});
    state.setSpeed(1.5);
    state.setDuration(30.0);
    state.setChapters({{0.0, "Opening"}, {10.0, "Middle"}, {20.0, "<b>End</b>"}});

    auto *button = bar.findChild<MediaMenu *>();
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QStringLiteral("1.5×"));
    QVERIFY(!button->accessibleName().isEmpty());
    // Announces the menu as about to open without a popup on the screen; the entries are read
    // after this.
    Q_EMIT button->menu().aboutToShow();
    QStringList entries;
    QStringList checked;
    for (const QAction *action : button->menu().actions()) {
        entries.append(action->text());
        if (action->isChecked()) {
            checked.append(action->text());
        }
    }
    // The three headings are actions too and count in the indexes used below: sound at 0,
    // subtitles at 3, speed at 7.
    QCOMPARE(entries,
             (QStringList{"音声", "日本語", "English — Commentary", "字幕", "オフ", "English",
                          "film.ja.srt", "速度", "0.5×", "0.75×", "1×", "1.25×", "1.5×", "2×"}));
    QCOMPARE(checked, (QStringList{"日本語", "film.ja.srt", "1.5×"}));

    // A choice is only told; the state changes when the engine says so.
    QSignalSpy sounds(&bar, &ControlBar::soundTrackChosen);
    QSignalSpy subtitles(&bar, &ControlBar::subtitleTrackChosen);
    QSignalSpy speeds(&bar, &ControlBar::speedChosen);
    // Index 2 is the second sound track, 4 turns subtitles off and is told as id 0, and 10 is the
    // speed 1×.
    button->menu().actions().at(2)->trigger();
    button->menu().actions().at(4)->trigger();
    button->menu().actions().at(10)->trigger();
    QCOMPARE(sounds.value(0).value(0).toLongLong(), 2);
    QCOMPARE(subtitles.value(0).value(0).toLongLong(), 0);
    QCOMPARE(speeds.value(0).value(0).toDouble(), 1.0);
    QCOMPARE(state.speed(), 1.5);
    state.setSpeed(1.0);
    // At normal speed the button has no text; only another speed, such as 1.5× above, is written
    // on it.
    QCOMPARE(button->text(), QString());

    // The slider's tooltip names the chapter where the pointer is, a title as plain text.
    bar.resize(ComponentLayout::barWidth * 2, ControlBar::BarHeight);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto *slider = bar.findChild<SeekSlider *>();
    const auto at = [slider](double fraction) {
        return QPoint(static_cast<int>(slider->width() * fraction), slider->height() / 2);
    };
    // Of 30 s, the fractions 0.1, 0.5 and 0.9 are about 3, 15 and 27 s, one in each chapter. The
    // expected text stops before the last digit of the time, so a few pixels of difference do not
    // fail it.
    QVERIFY(slider->toolTipAt(at(0.1)).startsWith(QLatin1String("Opening (0:0")));
    QVERIFY(slider->toolTipAt(at(0.5)).startsWith(QLatin1String("Middle (0:1")));
    QVERIFY(slider->toolTipAt(at(0.9)).startsWith(QLatin1String("<b>End</b> (0:2")));
}

QTEST_MAIN(ControlBarTest)

#include "tst_controlbar.moc"
