#include "playlist/PlaylistBox.h"

#include "playlist/DroppedFiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

PlaylistBox::PlaylistBox(QWidget *parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true); // keeps a drop of thousands of names quick
    setAcceptDrops(true);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDefaultDropAction(Qt::CopyAction);
}

namespace {
constexpr int kPathRole = Qt::UserRole;
} // namespace

void PlaylistBox::addPaths(const QList<MediaPath> &paths) {
    QStringList texts;
    texts.reserve(paths.size());
    for (const MediaPath &path : paths) {
        texts.append(path.text());
    }
    const int first = count();
    addItems(texts); // in one go: quick for a drop of thousands
    // Only a name whose text is not its bytes keeps them beside it.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (MediaPath(texts[i]) != paths[i]) {
            item(first + static_cast<int>(i))->setData(kPathRole, paths[i].native());
        }
    }
}

MediaPath PlaylistBox::pathOf(int row) const {
    const QListWidgetItem *entry = item(row);
    if (entry == nullptr) {
        return {};
    }
    const QVariant bytes = entry->data(kPathRole);
    return bytes.isValid() ? MediaPath::fromNative(bytes.toByteArray()) : MediaPath(entry->text());
}

QItemSelectionModel::SelectionFlags PlaylistBox::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const {
    // Ctrl-click on the selected entry, or a click on empty space, would leave the list
    // without a selection; only clearing the list may do that.
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    // The entry that becomes current is always the one selected (Ctrl+arrow keys would move
    // the current entry alone).
    Q_UNUSED(event);
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void PlaylistBox::mousePressEvent(QMouseEvent *event) {
    // As in list boxes, only the left button selects (or plays, below).
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void PlaylistBox::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    Q_EMIT listDoubleClicked();
}

QStringList PlaylistBox::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions PlaylistBox::supportedDropActions() const {
    return Qt::CopyAction;
}

void PlaylistBox::dragEnterEvent(QDragEnterEvent *event) {
    dragMoveEvent(event); // the same answer on entering as at every move
}

void PlaylistBox::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasUrls()) {
        // A copy, never a move: the source must keep its files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PlaylistBox::dropEvent(QDropEvent *event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT filesDropped(droppedLocalFiles(*event->mimeData()));
}
