#include "component/VolumeControl.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace {
// Narrow enough to leave the seek slider most of a sound-only bar.
constexpr int kSliderWidth = 40;
} // namespace

VolumeControl::VolumeControl(QWidget *parent)
    : QWidget(parent)
    , m_mute(new QToolButton(this))
    , m_slider(new QSlider(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("VolumeControl"));
    m_mute->setObjectName(QStringLiteral("Mute"));
    m_slider->setObjectName(QStringLiteral("Volume"));
    m_mute->setFocusPolicy(Qt::NoFocus);
    m_mute->setAutoRaise(true);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(5);
    m_slider->setPageStep(10);
    m_slider->setFixedWidth(kSliderWidth);
    // A screen reader reads the slider's value, which is the level in percent.
    m_slider->setAccessibleName(QStringLiteral("音量"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mute);
    layout->addWidget(m_slider);

    connect(m_mute, &QToolButton::clicked, this, [this] { Q_EMIT muteRequested(!m_muted); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_settingLevel) {
            Q_EMIT levelRequested(value);
        }
    });
    setLevel(100, false);
}

void VolumeControl::setLevel(int percent, bool muted) {
    m_muted = muted;
    // Not under the user's drag: the engine's answers lag behind it.
    if (!m_slider->isSliderDown()) {
        m_settingLevel = true;
        m_slider->setValue(percent);
        m_settingLevel = false;
    }
    m_slider->setToolTip(QStringLiteral("音量 %1%").arg(percent));
    // Named after what a click does, as the toggle reads to a screen reader.
    const QString action = muted ? QStringLiteral("ミュート解除") : QStringLiteral("ミュート");
    m_mute->setAccessibleName(action);
    m_mute->setToolTip(action);
    m_mute->setIcon(
        style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}
