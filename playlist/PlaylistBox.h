#pragma once

#include "base/MediaPath.h"

#include <QListWidget>

class QMimeData;

// The play list: one selected entry that the user cannot remove, entries kept in the order
// they came, and files dropped from the desktop delivered as full paths. An entry shows its path
// as text and keeps the path's own bytes (pathOf), which the text may not render exactly.
class PlaylistBox : public QListWidget {
    Q_OBJECT
public:
    explicit PlaylistBox(QWidget *parent = nullptr);

    void addPaths(const QList<MediaPath> &paths);
    // Paths given as text, which are their own bytes.
    void addTexts(const QStringList &paths) { addItems(paths); }
    // The file of the entry in that row; empty for none.
    MediaPath pathOf(int row) const;

Q_SIGNALS:
    void filesDropped(const QList<MediaPath> &paths);
    // Any double-click of the left button in the box, on an entry or not.
    void listDoubleClicked();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
};
