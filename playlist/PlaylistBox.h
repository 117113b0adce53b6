#pragma once

#include "base/MediaPath.h"

#include <QListWidget>

class QMimeData;

// The play list: one selected entry that the user cannot remove, entries kept in the order
// they came or were moved to, and files dropped from the desktop delivered as full paths. An
// entry dragged within the list moves there. An entry shows its path as text and keeps the
// path's own bytes (pathOf), which the text may not render exactly.
class PlaylistBox : public QListWidget {
    Q_OBJECT
public:
    explicit PlaylistBox(QWidget *parent = nullptr);

    void addPaths(const QList<MediaPath> &paths);
    // Paths given as text, which are their own bytes.
    void addTexts(const QStringList &paths) { addItems(paths); }
    // The file of the entry in that row; empty for none.
    MediaPath pathOf(int row) const;
    // The entry keeps its item, so its identity and its selection go with it.
    void moveEntry(int from, int to);
    void removeEntry(int row);

Q_SIGNALS:
    void filesDropped(const QList<MediaPath> &paths);
    // Any double-click of the left button in the box, on an entry or not.
    void listDoubleClicked();
    // The context menu, for the entry in `row` (-1: none), at `where` on the screen.
    void contextMenuAsked(int row, const QPoint &where);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    // Where an entry dragged to `point` would go: the row it is put before (count: the end).
    int insertionRow(const QPoint &point) const;
    void showInsertion(int row);

    int m_insertion = -1; // while an entry is dragged over the list
};
