/*
 * Offers one set of actions both as a context menu of the list and as keyboard shortcuts on it,
 * and turns each choice into a signal without touching the list itself. Opening the menu pins the
 * entry it was asked for; while it is open the entry actions use that entry, otherwise the
 * selected one. The pinned entry is let go only after the menu has hidden and its choice has been
 * delivered. Repeat and shuffle marks are set from outside through the same actions, without
 * signalling back.
 */
#include "playlist/PlaylistMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

PlaylistMenu::PlaylistMenu(QAbstractItemView &list)
    : QObject(&list)
    , m_list(list)
    , m_menu(new QMenu(&list)) {
    m_menu->setObjectName(QStringLiteral("PlaylistMenu"));
    m_remove = entryAction(QStringLiteral("削除"), QKeySequence(Qt::Key_Delete),
                           QStringLiteral("項目をリストから削除します。ファイルは残ります"));
    m_moveUp = entryAction(QStringLiteral("上へ移動"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                           QStringLiteral("項目をひとつ上へ移します"));
    m_moveDown = entryAction(QStringLiteral("下へ移動"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                             QStringLiteral("項目をひとつ下へ移します"));
    connect(m_remove, &QAction::triggered, this, [this] {
        if (const int row = targetRow(); row >= 0) {
            Q_EMIT removeAsked(row);
        }
    });
    for (const auto &[action, step] : {std::pair{m_moveUp, -1}, std::pair{m_moveDown, 1}}) {
        // The init-capture copies the step, since C++17 lambdas cannot capture a structured
        // binding directly.
        connect(action, &QAction::triggered, this, [this, step = step] {
            if (const int row = targetRow(); row >= 0) {
                Q_EMIT moveAsked(row, step);
            }
        });
    }

    m_menu->addSection(QStringLiteral("繰り返し"));
    auto *repeats = new QActionGroup(this);
    const auto repeatItem = [&](const QString &text, RepeatMode mode) {
        QAction *action = m_menu->addAction(text);
        action->setCheckable(true);
        action->setActionGroup(repeats);
        connect(action, &QAction::triggered, this, [this, mode] { Q_EMIT repeatChosen(mode); });
        return action;
    };
    m_repeatNone = repeatItem(QStringLiteral("繰り返さない"), RepeatMode::None);
    m_repeatTrack = repeatItem(QStringLiteral("同じ項目を繰り返す"), RepeatMode::Track);
    m_repeatList = repeatItem(QStringLiteral("リスト全体を繰り返す"), RepeatMode::Playlist);
    m_menu->addSeparator();
    m_shuffle = m_menu->addAction(QStringLiteral("シャッフル再生"));
    m_shuffle->setCheckable(true);
    connect(m_shuffle, &QAction::triggered, this, [this](bool on) { Q_EMIT shuffleChosen(on); });
    showModes(RepeatMode::None, false);

    // QMenu emits aboutToHide before the chosen action's triggered, so clearing the target here at
    // once would make targetRow() fall back to the selection.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // The choice, if any, is handled right after the menu hides: only then is it closed.
        QTimer::singleShot(0, this, [this] {
            // The newer popup() has already set its own target, which this late reset would wipe.
            if (m_menu->isVisible()) {
                return; // opened again meanwhile
            }
            m_open = false;
            m_target = QPersistentModelIndex();
            entryActionsOn(true);
        });
    });
}

QAction *PlaylistMenu::entryAction(const QString &text, const QKeySequence &keys,
                                   const QString &help) {
    QAction *action = m_menu->addAction(text);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setStatusTip(help);
    action->setToolTip(help);
    m_list.addAction(action); // the keys work with the menu closed
    return action;
}

QAction &PlaylistMenu::repeatAction(RepeatMode mode) const {
    switch (mode) {
    case RepeatMode::Track:
        return *m_repeatTrack;
    case RepeatMode::Playlist:
        return *m_repeatList;
    case RepeatMode::None:
        break;
    }
    return *m_repeatNone;
}

// setChecked() does not emit triggered, so showing a mode never comes back as repeatChosen or
// shuffleChosen.
void PlaylistMenu::showModes(RepeatMode repeat, bool shuffled) {
    repeatAction(repeat).setChecked(true);
    m_shuffle->setChecked(shuffled);
}

int PlaylistMenu::targetRow() const {
    if (m_open) {
        // The persistent index follows its entry when rows move and turns invalid when the entry
        // is removed, giving -1.
        return m_target.isValid() ? m_target.row() : -1;
    }
    const QModelIndexList selected = m_list.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// With the menu closed everything is enabled, because a disabled action ignores its shortcut; a
// key may therefore ask to move the first row up. When open, row 2 of 3 gives last = 2: up is on,
// down is off.
void PlaylistMenu::entryActionsOn(bool on) {
    const int row = on ? -1 : targetRow();
    const int last = m_list.model()->rowCount() - 1;
    m_remove->setEnabled(on || row >= 0);
    m_moveUp->setEnabled(on || row > 0);
    m_moveDown->setEnabled(on || (row >= 0 && row < last));
}

void PlaylistMenu::popup(int row, const QPoint &where) {
    m_open = true;
    m_target =
        row >= 0 ? QPersistentModelIndex(m_list.model()->index(row, 0)) : QPersistentModelIndex();
    // Needs m_open and m_target set first, as it reads them through targetRow().
    entryActionsOn(false);
    m_menu->popup(where);
}
