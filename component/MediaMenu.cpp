/*
 * Fills the button's popup menu from the MediaState each time it is about to open, so no track
 * signal has to keep the entries up to date. Choosing an entry only emits a signal with the
 * track's id or the speed; the state itself is not touched here. The speed is the one value
 * followed live, because the button shows it too. Until follow() has been called the menu opens
 * empty.
 */
#include "component/MediaMenu.h"

#include "component/MediaState.h"
#include "component/PlayerKeys.h"

#include <QActionGroup>
#include <QMenu>
#include <QStyle>

#include <cmath>

namespace {

// Three significant digits without trailing zeros: 1.0 gives "1×", 1.25 gives "1.25×". The C
// locale keeps the point as decimal sign whatever the user's locale.
QString speedText(double speed) {
    return QLocale::c().toString(speed, 'g', 3) + QStringLiteral("×");
}

bool isNormalSpeed(double speed) {
    return std::abs(speed - 1.0) < 1e-6;
}

} // namespace

MediaMenu::MediaMenu(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("MediaMenu"));
    m_menu->setObjectName(QStringLiteral("MediaMenuList"));
    setFocusPolicy(Qt::NoFocus); // the keys stay with the component, which opens it by key too
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    const QString name = QStringLiteral("音声・字幕・速度");
    setToolTip(name);
    setAccessibleName(name);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &MediaMenu::rebuild);
    showSpeed(1.0);
}

void MediaMenu::follow(const MediaState &state) {
    m_state = &state;
    connect(&state, &MediaState::speedChanged, this, &MediaMenu::showSpeed);
    // The connection tells only of later changes, so the present speed is shown by hand.
    showSpeed(state.speed());
}

void MediaMenu::showSpeed(double speed) {
    // The speed in the button's place while it is not the normal one: seen at a glance.
    const bool normal = isNormalSpeed(speed);
    setToolButtonStyle(normal ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    setText(normal ? QString() : speedText(speed));
    setAccessibleDescription(normal ? QString() : QStringLiteral("速度 ") + speedText(speed));
}

void MediaMenu::rebuild() {
    // clear() deletes the old entries but not their groups, which are separate children of the
    // menu and would pile up with every opening.
    m_menu->clear();
    // The groups of the last opening, which the menu owns.
    qDeleteAll(m_menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    if (m_state == nullptr) {
        return;
    }
    using enum MediaTrack::Kind;

    const QList<MediaTrack> sounds = m_state->tracks(Sound);
    m_menu->addSection(QStringLiteral("音声"));
    // A group is exclusive by default, so one entry at most is checked. Its parent is the menu,
    // where the next rebuild looks for it.
    auto *soundGroup = new QActionGroup(m_menu);
    for (const MediaTrack &track : sounds) {
        QAction *action = m_menu->addAction(trackLabel(track));
        action->setCheckable(true);
        action->setChecked(track.selected);
        action->setActionGroup(soundGroup);
        // A single track that already plays leaves nothing to choose and is greyed; a single track
        // that does not play can still be chosen.
        action->setEnabled(sounds.size() > 1 || !track.selected);
        connect(action, &QAction::triggered, this,
                [this, id = track.id] { Q_EMIT soundTrackChosen(id); });
    }
    if (sounds.isEmpty()) {
        m_menu->addAction(QStringLiteral("なし"))->setEnabled(false);
    }

    m_menu->addSection(QStringLiteral("字幕"));
    auto *subtitleGroup = new QActionGroup(m_menu);
    QAction *off = m_menu->addAction(QStringLiteral("オフ"));
    off->setCheckable(true);
    // selectedTrack() gives 0 when no subtitle track is marked, the same 0 that this entry sends.
    off->setChecked(m_state->selectedTrack(Subtitle) == 0);
    off->setActionGroup(subtitleGroup);
    connect(off, &QAction::triggered, this, [this] { Q_EMIT subtitleTrackChosen(0); });
    for (const MediaTrack &track : m_state->tracks(Subtitle)) {
        QAction *action = m_menu->addAction(trackLabel(track));
        action->setCheckable(true);
        action->setChecked(track.selected);
        action->setActionGroup(subtitleGroup);
        connect(action, &QAction::triggered, this,
                [this, id = track.id] { Q_EMIT subtitleTrackChosen(id); });
    }

    m_menu->addSection(QStringLiteral("速度"));
    auto *speedGroup = new QActionGroup(m_menu);
    for (const double speed : kPlayerSpeeds) {
        QAction *action = m_menu->addAction(speedText(speed));
        action->setCheckable(true);
        // Compared with a tolerance, as speeds are doubles. A speed between the offered ones, such
        // as 1.1, leaves all entries unchecked.
        action->setChecked(std::abs(m_state->speed() - speed) < 1e-6);
        action->setActionGroup(speedGroup);
        connect(action, &QAction::triggered, this, [this, speed] { Q_EMIT speedChosen(speed); });
    }
}
