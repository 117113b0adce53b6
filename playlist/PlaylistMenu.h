#pragma once

#include "sequencing/RepeatMode.h"

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemView;
class QAction;
class QKeySequence;
class QMenu;
class QPoint;

// The list's context menu: remove an entry or move it up and down (Delete, Ctrl+Up and Ctrl+Down
// do the same for the selected entry while the list has the focus), and how a run repeats and
// whether it is shuffled. It only tells what was chosen.
class PlaylistMenu : public QObject {
    Q_OBJECT
public:
    explicit PlaylistMenu(QAbstractItemView &list);

    // Opens for the entry in `row` (-1: none; the entry's actions are then off).
    void popup(int row, const QPoint &where);
    void showModes(RepeatMode repeat, bool shuffled);
    QMenu &menu() const { return *m_menu; }
    QAction &removeAction() const { return *m_remove; }
    QAction &moveUpAction() const { return *m_moveUp; }
    QAction &moveDownAction() const { return *m_moveDown; }
    QAction &repeatAction(RepeatMode mode) const;
    QAction &shuffleAction() const { return *m_shuffle; }

Q_SIGNALS:
    void removeAsked(int row);
    void moveAsked(int row, int step); // -1 up, 1 down
    void repeatChosen(RepeatMode mode);
    void shuffleChosen(bool shuffled);

private:
    QAction *entryAction(const QString &text, const QKeySequence &keys, const QString &help);
    // The entry the last opening was for, else the selected one.
    int targetRow() const;
    void entryActionsOn(bool on);

    QAbstractItemView &m_list;
    QMenu *m_menu = nullptr;
    QAction *m_remove = nullptr;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
    QAction *m_repeatNone = nullptr;
    QAction *m_repeatTrack = nullptr;
    QAction *m_repeatList = nullptr;
    QAction *m_shuffle = nullptr;
    bool m_open = false;
    QPersistentModelIndex m_target; // while the menu is open
};
