// The viewer's choices within a file, against the real engine: the sound track, the subtitles
// and the speed, chosen by clicks in the bar's menu and by keys, read back from what the engine
// plays; the next file of a run at its own defaults; chapters on the slider and by key; the bar
// whole at the narrowest size. Makes its own films with ffmpeg; needs an X server.

#include "component/ControlBar.h"
#include "component/MediaMenu.h"
#include "component/SeekSlider.h"
#include "engine/MpvComponent.h"
#include "support/ComponentRig.h"
#include "support/MakeClip.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

using testsupport::kBarOnly;
using testsupport::makeClip;
using testsupport::Rig;

// What the engine plays now: the sound and subtitle track (0: none) and the speed.
struct Playing {
    int sound = 0;
    int subtitle = 0;
    double speed = 1.0;

    bool operator==(const Playing &) const = default;
};

Playing playing(const MpvComponent &component) {
    return {
        .sound = static_cast<int>(component.engineDouble("current-tracks/audio/id").value_or(0)),
        .subtitle = static_cast<int>(component.engineDouble("current-tracks/sub/id").value_or(0)),
        .speed = component.engineDouble("speed").value_or(0),
    };
}

// What the component's state says it plays.
Playing told(const MpvComponent &component) {
    const MediaState &state = component.state();
    return {
        .sound = static_cast<int>(state.selectedTrack(MediaTrack::Kind::Sound)),
        .subtitle = static_cast<int>(state.selectedTrack(MediaTrack::Kind::Subtitle)),
        .speed = state.speed(),
    };
}

QString describe(const Playing &p) {
    return QStringLiteral("sound %1, subtitle %2, speed %3")
        .arg(p.sound)
        .arg(p.subtitle)
        .arg(p.speed);
}

ControlBar &barOf(const MpvComponent &component) {
    return *component.findChild<ControlBar *>();
}

// Opens the bar's menu with a click on its button and clicks the entry named `label`; returns
// the entries that were checked when it opened.
QStringList clickInMenu(const MpvComponent &component, const QString &label) {
    auto *button = barOf(component).findChild<MediaMenu *>();
    QStringList checked;
    bool found = false;
    // The menu runs a loop of its own inside the click: it is answered from there.
    QTimer::singleShot(300, button, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        QAction *target = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isChecked()) {
                checked.append(action->text());
            }
            if (action->text() == label && !action->isSeparator()) {
                target = action;
            }
        }
        if (target == nullptr) {
            menu->close();
            return;
        }
        found = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    });
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; })) {
        qWarning("the menu stayed open");
    }
    if (!found && !label.isEmpty()) {
        qWarning("no entry %s in the menu", qPrintable(label));
    }
    return checked;
}

} // namespace

class MediaChoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void choices_data();
    void choices();
    void nextFileStartsAtItsDefaults();
    void chapters();
    void menuByKeyInFullScreen();
    void soundFileKeepsTheBarWhole();

private:
    bool makeFilm(const QString &name, int seconds);
    // Puts the file and waits until it runs with its tracks known.
    void start(Rig &rig, const QString &path, qsizetype tracks);

    QTemporaryDir m_temp;
    QString m_film;  // 30 s, three chapters
    QString m_short; // 2 s, the same tracks
    QString m_again; // likewise, played after it
    QString m_sound;
};

// Two sound tracks (Japanese, the default; English titled "Commentary"), an English subtitle
// track inside, not marked default, and a Japanese subtitle file beside; three titled chapters.
bool MediaChoicesTest::makeFilm(const QString &name, int seconds) {
    const QString base = m_temp.filePath(name);
    QFile chapters(m_temp.filePath(QStringLiteral("chapters.txt")));
    QFile inside(m_temp.filePath(QStringLiteral("inside.srt")));
    QFile beside(base + QStringLiteral(".ja.srt"));
    const int third = seconds * 1000 / 3;
    const QString end = QStringLiteral("00:00:%1,000").arg(seconds - 1, 2, 10, QLatin1Char('0'));
    if (!chapters.open(QIODevice::WriteOnly) || !inside.open(QIODevice::WriteOnly) ||
        !beside.open(QIODevice::WriteOnly)) {
        return false;
    }
    QString text = QStringLiteral(";FFMETADATA1\n");
    const char *titles[] = {"Opening", "Middle", "Ending"};
    for (int i = 0; i < 3; ++i) {
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(i * third)
                    .arg(i == 2 ? seconds * 1000 : (i + 1) * third)
                    .arg(QLatin1String(titles[i]));
    }
    chapters.write(text.toUtf8());
    inside.write(QStringLiteral("1\n00:00:00,000 --> %1\nINSIDE\n").arg(end).toUtf8());
    beside.write(QStringLiteral("1\n00:00:00,000 --> %1\nBESIDE\n").arg(end).toUtf8());
    chapters.close();
    inside.close();
    beside.close();
    const QString length = QString::number(seconds);
    return makeClip(base + QStringLiteral(".mkv"),
                    {"-f",
                     "lavfi",
                     "-i",
                     "testsrc=size=320x240:rate=25:duration=" + length,
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=440:duration=" + length,
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=880:duration=" + length,
                     "-i",
                     inside.fileName(),
                     "-i",
                     chapters.fileName(),
                     "-map",
                     "0:v",
                     "-map",
                     "1:a",
                     "-map",
                     "2:a",
                     "-map",
                     "3:s",
                     "-map_chapters",
                     "4",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "ultrafast",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "aac",
                     "-c:s",
                     "srt",
                     "-metadata:s:a:0",
                     "language=jpn",
                     "-metadata:s:a:1",
                     "language=eng",
                     "-metadata:s:a:1",
                     "title=Commentary",
                     "-metadata:s:s:0",
                     "language=eng",
                     "-disposition:a:0",
                     "default",
                     "-disposition:a:1",
                     "0",
                     "-disposition:s:0",
                     "0"});
}

void MediaChoicesTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    QVERIFY(makeFilm(QStringLiteral("film"), 30));
    QVERIFY(makeFilm(QStringLiteral("short"), 2));
    QVERIFY(makeFilm(QStringLiteral("again"), 2));
    m_film = m_temp.filePath(QStringLiteral("film.mkv"));
    m_short = m_temp.filePath(QStringLiteral("short.mkv"));
    m_again = m_temp.filePath(QStringLiteral("again.mkv"));
    m_sound = m_temp.filePath(QStringLiteral("sound.ogg"));
    QVERIFY(makeClip(m_sound, {"-f", "lavfi", "-i", "sine=frequency=440:duration=10"}));
}

void MediaChoicesTest::start(Rig &rig, const QString &path, qsizetype tracks) {
    rig.component->setFileName(path);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log().contains(QStringLiteral("0>2")), 10000);
    QTRY_COMPARE(rig.component->state().tracks().size(), tracks);
}

void MediaChoicesTest::choices_data() {
    QTest::addColumn<QStringList>("steps"); // "click:<entry>" or "key:<key>"
    QTest::addColumn<int>("sound");
    QTest::addColumn<int>("subtitle");
    QTest::addColumn<double>("speed");

    // At the start: the default sound track; the file beside, as the film marks none of its own.
    QTest::newRow("at the start") << QStringList{} << 1 << 2 << 1.0;
    QTest::newRow("sound by click") << QStringList{"click:English — Commentary"} << 2 << 2 << 1.0;
    QTest::newRow("sound by #") << QStringList{"key:#"} << 2 << 2 << 1.0;
    QTest::newRow("# past the last") << QStringList{"key:#", "key:#"} << 1 << 2 << 1.0;
    QTest::newRow("subtitles off by click") << QStringList{"click:オフ"} << 1 << 0 << 1.0;
    QTest::newRow("the film's own by click") << QStringList{"click:English"} << 1 << 1 << 1.0;
    QTest::newRow("off and on by v") << QStringList{"key:v"} << 1 << 0 << 1.0;
    QTest::newRow("v twice") << QStringList{"key:v", "key:v"} << 1 << 2 << 1.0;
    QTest::newRow("j past the last is off") << QStringList{"key:j"} << 1 << 0 << 1.0;
    QTest::newRow("j, then the first") << QStringList{"key:j", "key:j"} << 1 << 1 << 1.0;
    QTest::newRow("speed by click") << QStringList{"click:1.5×"} << 1 << 2 << 1.5;
    QTest::newRow("] twice") << QStringList{"key:]", "key:]"} << 1 << 2 << 1.5;
    QTest::newRow("[") << QStringList{"key:["} << 1 << 2 << 0.75;
    QTest::newRow("[ at the slowest") << QStringList{"click:0.5×", "key:["} << 1 << 2 << 0.5;
    QTest::newRow("Backspace") << QStringList{"key:]", "key:]", "key:]", "key:Backspace"} << 1 << 2
                               << 1.0;
}

void MediaChoicesTest::choices() {
    QFETCH(QStringList, steps);
    QFETCH(int, sound);
    QFETCH(int, subtitle);
    QFETCH(double, speed);

    Rig rig;
    start(rig, m_film, 4);
    // The viewer acts on what the component shows, once it shows what the engine plays.
    QTRY_COMPARE(playing(*rig.component), (Playing{1, 2, 1.0}));
    QTRY_COMPARE(told(*rig.component), (Playing{1, 2, 1.0}));
    QList<std::int16_t> typed;
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("click:"))) {
            clickInMenu(*rig.component, what);
        } else if (what == QLatin1String("Backspace")) {
            QTest::keyClick(rig.component, Qt::Key_Backspace);
            typed.append(8);
        } else {
            QTest::keyClick(rig.component, what.at(0).toLatin1());
            typed.append(what.at(0).unicode());
        }
        QTest::qWait(200); // a viewer's pace
    }

    const Playing expected{sound, subtitle, speed};
    QTRY_VERIFY2_WITH_TIMEOUT(playing(*rig.component) == expected,
                              qPrintable(describe(playing(*rig.component))), 5000);
    // The state tells what the engine plays, and the menu checks it.
    QTRY_COMPARE(told(*rig.component), expected);
    const QStringList checked = clickInMenu(*rig.component, QString());
    QCOMPARE(checked.size(), 3);
    QVERIFY2(checked.contains(QStringLiteral("%1×").arg(speed)), qPrintable(checked.join(',')));
    // The bar shows the speed while it is not 1.
    const auto *button = barOf(*rig.component).findChild<MediaMenu *>();
    QCOMPARE(button->text(), speed == 1.0 ? QString() : QStringLiteral("%1×").arg(speed));

    // Every typed character still reported; the picture went on without a pause.
    QCOMPARE(rig.keys, typed);
    QCOMPARE(rig.log(), QStringLiteral("0>2"));
}

void MediaChoicesTest::nextFileStartsAtItsDefaults() {
    // A run of two: the second is queued behind the first and taken without a load of its own.
    Rig rig;
    QObject::connect(rig.component, &MediaComponent::StateChange, rig.component,
                     [&rig, this](std::int32_t, std::int32_t newState) {
                         if (newState == MediaComponent::Running && rig.reports.size() == 1) {
                             rig.component->setUpcomingFileName(m_again);
                         } else if (newState == MediaComponent::Stopped &&
                                    rig.reports.size() == 4) {
                             rig.component->setFileName(m_again);
                         }
                     });
    start(rig, m_short, 4);
    rig.component->pause(); // the choices made before the end
    QTRY_COMPARE(playing(*rig.component), (Playing{1, 2, 1.0}));
    QTRY_COMPARE(told(*rig.component), (Playing{1, 2, 1.0}));
    QTest::keyClick(rig.component, '#');
    QTest::keyClick(rig.component, 'v');
    QTest::keyClick(rig.component, ']');
    QTRY_COMPARE(playing(*rig.component), (Playing{2, 0, 1.25}));
    rig.component->run();

    // The choice of tracks was the first file's; the speed stays.
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>1 1>2 2>0 0>2"), 10000);
    QTRY_COMPARE(playing(*rig.component), (Playing{1, 2, 1.25}));
    QTRY_COMPARE(told(*rig.component), (Playing{1, 2, 1.25}));
    QCOMPARE(rig.component->fileName().text(), m_again);
}

void MediaChoicesTest::chapters() {
    Rig rig;
    start(rig, m_film, 4);
    rig.component->pause();
    const MediaState &state = rig.component->state();
    QTRY_COMPARE(state.chapters().size(), 3);
    QCOMPARE(state.chapters().at(1), (MediaChapter{10.0, QStringLiteral("Middle")}));

    // The tooltip names the chapter where the pointer is.
    auto *slider = barOf(*rig.component).findChild<SeekSlider *>();
    QVERIFY(slider != nullptr);
    const auto at = [slider](double fraction) {
        return QPoint(static_cast<int>(slider->width() * fraction), slider->height() / 2);
    };
    QVERIFY2(slider->toolTipAt(at(0.1)).startsWith(QLatin1String("Opening")),
             qPrintable(slider->toolTipAt(at(0.1))));
    QVERIFY2(slider->toolTipAt(at(0.5)).startsWith(QLatin1String("Middle")),
             qPrintable(slider->toolTipAt(at(0.5))));
    QVERIFY2(slider->toolTipAt(at(0.9)).startsWith(QLatin1String("Ending")),
             qPrintable(slider->toolTipAt(at(0.9))));

    // PgDn to each next chapter, PgUp back: to the one before from near a chapter's start,
    // else to the start of the chapter it is in.
    const auto near = [&state](double seconds) {
        return std::abs(state.position() - seconds) < 0.3;
    };
    QTest::keyClick(rig.component, Qt::Key_PageDown);
    QTRY_VERIFY2(near(10.0), qPrintable(QString::number(state.position())));
    QTest::keyClick(rig.component, Qt::Key_PageDown);
    QTRY_VERIFY2(near(20.0), qPrintable(QString::number(state.position())));
    QTest::keyClick(rig.component, Qt::Key_PageDown); // none after the last
    QTest::qWait(300);
    QVERIFY(near(20.0));
    QTest::keyClick(rig.component, Qt::Key_PageUp);
    QTRY_VERIFY2(near(10.0), qPrintable(QString::number(state.position())));
    rig.component->seek(15.0);
    QTRY_VERIFY(near(15.0));
    QTest::keyClick(rig.component, Qt::Key_PageUp);
    QTRY_VERIFY2(near(10.0), qPrintable(QString::number(state.position())));
    QCOMPARE(rig.keys, QList<std::int16_t>{}); // the page keys type nothing
}

void MediaChoicesTest::menuByKeyInFullScreen() {
    Rig rig;
    start(rig, m_film, 4);
    rig.component->setFullScreenMode(true);
    rig.component->pause();
    rig.component->run();
    QTRY_VERIFY_WITH_TIMEOUT(rig.window.isFullScreen(), 5000);

    // The menu key brings the bar up and opens its menu, which the arrows and Enter then work.
    // The menu runs a loop of its own: it is answered from there.
    bool barUp = false;
    bool inItsWindow = false;
    bool chosen = false;
    QTimer::singleShot(500, rig.component, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        const ControlBar &bar = barOf(*rig.component);
        barUp = bar.isVisible();
        inItsWindow = bar.window() != &rig.window; // the full-screen bar's own window
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("2×")) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    QTest::keyClick(rig.component, Qt::Key_Menu);
    QTRY_VERIFY(chosen);
    QVERIFY(barUp);
    QVERIFY(inItsWindow);
    QTRY_COMPARE(rig.component->engineDouble("speed").value_or(0), 2.0);
    QCOMPARE(rig.keys, QList<std::int16_t>{});
    rig.component->setFullScreenMode(false);
}

void MediaChoicesTest::soundFileKeepsTheBarWhole() {
    Rig rig;
    start(rig, m_sound, 1);
    QCOMPARE(rig.component->size(), kBarOnly);
    // At its widest: a speed in the menu's place and an hour's clock.
    rig.component->setSpeed(0.75);
    QTRY_COMPARE(rig.component->state().speed(), 0.75);
    ControlBar &bar = barOf(*rig.component);
    bar.setDuration(10 * 3600.0);
    QApplication::processEvents();
    QVERIFY2(bar.minimumSizeHint().width() <= kBarOnly.width(),
             qPrintable(QString::number(bar.minimumSizeHint().width())));
    for (const char *name : {"PlayPause", "Stop", "Seek", "Time", "MediaMenu", "Mute", "Volume"}) {
        const auto *control = bar.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(control != nullptr && control->isVisible(), name);
        const QRect where(control->mapTo(rig.component, QPoint(0, 0)), control->size());
        QVERIFY2(rig.component->rect().contains(where) && where.width() >= 12,
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(QLatin1String(name))
                                .arg(where.x())
                                .arg(where.y())
                                .arg(where.width())
                                .arg(where.height())));
    }
    // One sound track; no subtitles but "off".
    const QStringList checked = clickInMenu(*rig.component, QString());
    QCOMPARE(checked,
             (QStringList{QStringLiteral("#1"), QStringLiteral("オフ"), QStringLiteral("0.75×")}));
}

QTEST_MAIN(MediaChoicesTest)

#include "tst_mediachoices.moc"
