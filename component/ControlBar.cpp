/*
 * Shows a medium's position, length and volume in one row of controls and turns the user's actions
 * into signals, without acting on the playback itself. follow() ties the bar to a MediaState,
 * whose changes then arrive through setPosition() and setDuration(). The slider serves both
 * directions, so m_settingPosition marks the changes made by the code; those must not come back as
 * seek requests. The slider's own signals lead to requestSeek() only when the user has moved it.
 */
#include "component/ControlBar.h"

#include "component/MediaMenu.h"
#include "component/MediaState.h"
#include "component/SeekSlider.h"
#include "component/VolumeControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The slider's unit: milliseconds keep a click precise on long files and still fit an int
// for some 596 hours.
constexpr double kTicksPerSecond = SeekSlider::TicksPerSecond;

// Whole seconds, rounded down: 65.9 gives "1:05" and 3725 gives "1:02:05". A negative, infinite or
// NaN time is shown as "0:00".
QString clockText(double seconds) {
    const long long total =
        std::isfinite(seconds) && seconds > 0.0 ? std::llround(std::floor(seconds)) : 0;
    const long long h = total / 3600;
    const long long m = total / 60 % 60;
    const long long s = total % 60;
    if (h > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

int toTicks(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return 0;
    }
    // Limited before the cast, because converting a double too large for an int is undefined.
    // Unknown lengths (NaN, infinite) have already become 0 above.
    const double ticks = std::min(seconds * kTicksPerSecond, static_cast<double>(INT_MAX));
    return static_cast<int>(ticks);
}

} // namespace

ControlBar::ControlBar(QWidget *parent)
    : QWidget(parent)
    , m_playPause(new QToolButton(this))
    , m_stop(new QToolButton(this))
    , m_slider(new SeekSlider(this))
    , m_time(new QLabel(this))
    , m_menu(new MediaMenu(this))
    , m_volume(new VolumeControl(this)) {
    setObjectName(QStringLiteral("ControlBar"));
    setAutoFillBackground(true);
    setFixedHeight(BarHeight);
    m_playPause->setObjectName(QStringLiteral("PlayPause"));
    m_stop->setObjectName(QStringLiteral("Stop"));
    m_slider->setObjectName(QStringLiteral("Seek"));
    m_time->setObjectName(QStringLiteral("Time"));

    m_playPause->setFocusPolicy(Qt::NoFocus);
    m_playPause->setAutoRaise(true);
    m_playPause->setAccessibleName(QStringLiteral("再生/一時停止"));
    m_stop->setFocusPolicy(Qt::NoFocus);
    m_stop->setAutoRaise(true);
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_stop->setToolTip(QStringLiteral("停止"));
    m_stop->setAccessibleName(QStringLiteral("停止"));

    m_slider->setFocusPolicy(Qt::NoFocus);
    // With an empty range the slider cannot be moved, and so asks for no seek, until a duration
    // arrives.
    m_slider->setRange(0, 0);
    m_slider->setAccessibleName(QStringLiteral("シーク"));

    m_time->setAccessibleName(QStringLiteral("経過時間"));
    m_time->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(m_playPause);
    layout->addWidget(m_stop);
    // The only stretch in the row: the slider takes all the width the other controls leave.
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_time);
    layout->addWidget(m_menu);
    layout->addWidget(m_volume);

    connect(m_playPause, &QToolButton::clicked, this, &ControlBar::playPauseClicked);
    connect(m_stop, &QToolButton::clicked, this, &ControlBar::stopClicked);
    connect(m_menu, &MediaMenu::soundTrackChosen, this, &ControlBar::soundTrackChosen);
    connect(m_menu, &MediaMenu::subtitleTrackChosen, this, &ControlBar::subtitleTrackChosen);
    connect(m_menu, &MediaMenu::speedChosen, this, &ControlBar::speedChosen);
    connectSeekSlider();

    // Gives the button its first icon and tooltip, which are set nowhere else. Later changes must
    // come from the owner, as follow() does not connect setPaused().
    setPaused(true);
    updateTimeText();
}

// The connections only bring later changes, so the present values are copied at the end. Calling
// this twice for the same state would connect everything twice.
void ControlBar::follow(const MediaState &state) {
    connect(&state, &MediaState::positionChanged, this, &ControlBar::setPosition);
    connect(&state, &MediaState::durationChanged, this, &ControlBar::setDuration);
    connect(&state, &MediaState::chaptersChanged, this,
            [this, &state] { m_slider->setChapters(state.chapters()); });
    // One handler for both signals, since the volume control takes level and mute together.
    const auto showLevel = [this, &state] { m_volume->setLevel(state.volume(), state.isMuted()); };
    connect(&state, &MediaState::volumeChanged, this, showLevel);
    connect(&state, &MediaState::mutedChanged, this, showLevel);
    m_menu->follow(state);
    // The duration has to come before the position: a slider limits its value to its range, so a
    // position set while the range is still 0 to 0 would be lost.
    setDuration(state.duration());
    setPosition(state.position());
    m_slider->setChapters(state.chapters());
    showLevel();
}

void ControlBar::openMenu() {
    m_menu->showMenu();
}

void ControlBar::connectSeekSlider() {
    // A click seeks at once (the slider jumps before it counts as pressed), a drag once on
    // release, the wheel as it turns; positions from the engine never do.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        // Passes the jump of a click and the turns of the wheel. While the handle is held, the
        // release handler decides instead.
        if (!m_settingPosition && !m_slider->isSliderDown()) {
            requestSeek();
        }
    });
    // By now a click has already jumped and sought. Remembering that value lets the release tell a
    // plain click, which needs no second seek, from a drag.
    connect(m_slider, &QSlider::sliderPressed, this,
            [this] { m_valueAtPress = m_slider->value(); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_slider->value() != m_valueAtPress) {
            requestSeek();
        }
    });
}

void ControlBar::setPosition(double seconds) {
    m_position = seconds;
    // While the user holds the handle it is not pulled back to the playing position; the clock
    // text still moves on.
    if (!m_slider->isSliderDown()) {
        // setValue() emits valueChanged before it returns, so the flag needs to be set only around
        // the call.
        m_settingPosition = true;
        m_slider->setValue(toTicks(seconds));
        m_settingPosition = false;
    }
    updateTimeText();
}

void ControlBar::setDuration(double seconds) {
    m_duration = seconds;
    // A shorter range can push the value down and emit valueChanged too, which would otherwise
    // seek to the new end.
    m_settingPosition = true;
    m_slider->setRange(0, toTicks(seconds));
    m_settingPosition = false;
    updateTimeText();
}

void ControlBar::setPaused(bool paused) {
    // The button shows what a click will do; its name stays fixed so it can be found.
    const QString action = paused ? QStringLiteral("再生") : QStringLiteral("一時停止");
    m_playPause->setIcon(
        style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    m_playPause->setToolTip(action);
    m_playPause->setAccessibleDescription(action);
}

void ControlBar::updateTimeText() {
    m_time->setText(clockText(m_position) + QLatin1Char('/') + clockText(m_duration));
}

void ControlBar::requestSeek() {
    // The divisor is a double, so the fraction of a second is kept.
    Q_EMIT seekRequested(m_slider->value() / kTicksPerSecond);
}
