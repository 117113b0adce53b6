#include "playlist/PlaylistBox.h"

#include "playlist/DroppedFiles.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

PlaylistBox::PlaylistBox(QWidget *parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true); // keeps a drop of thousands of names quick
    setAcceptDrops(true);
    setDragEnabled(true); // an entry dragged within the list moves (startDrag)
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

namespace {
constexpr int kPathRole = Qt::UserRole;
// The row of an entry dragged within the list; never offered to other programs.
const QString kEntryFormat = QStringLiteral("application/x-varnopi-entry");
} // namespace

void PlaylistBox::moveEntry(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) {
        return;
    }
    // The model's own move keeps the item, its selection and the current entry.
    if (model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to)) {
        return;
    }
    const bool selected = item(from)->isSelected();
    QListWidgetItem *moved = takeItem(from);
    insertItem(to, moved);
    if (selected) {
        setCurrentItem(moved);
    }
}

void PlaylistBox::removeEntry(int row) {
    delete takeItem(row);
}

void PlaylistBox::startDrag(Qt::DropActions) {
    const QModelIndexList dragged = selectedIndexes();
    if (dragged.isEmpty()) {
        return;
    }
    // Only the row: a move within the list, never names another program could copy.
    auto *offered = new QMimeData;
    offered->setData(kEntryFormat, QByteArray::number(dragged.first().row()));
    auto *drag = new QDrag(this);
    drag->setMimeData(offered);
    drag->exec(Qt::MoveAction);
    showInsertion(-1);
}

int PlaylistBox::insertionRow(const QPoint &point) const {
    const QModelIndex at = indexAt(point);
    if (!at.isValid()) {
        return count();
    }
    const QRect rect = visualRect(at);
    return point.y() < rect.center().y() ? at.row() : at.row() + 1;
}

void PlaylistBox::showInsertion(int row) {
    if (row != m_insertion) {
        m_insertion = row;
        viewport()->update();
    }
}

void PlaylistBox::paintEvent(QPaintEvent *event) {
    QListWidget::paintEvent(event);
    if (m_insertion < 0) {
        return;
    }
    // A line where the dragged entry would go.
    const int y = m_insertion < count() ? visualRect(model()->index(m_insertion, 0)).top()
                                        : visualRect(model()->index(count() - 1, 0)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

void PlaylistBox::contextMenuEvent(QContextMenuEvent *event) {
    // With the pointer, for the entry under it (the selection stays: only the left button
    // selects); from the keyboard, for the selected entry.
    if (event->reason() == QContextMenuEvent::Mouse) {
        Q_EMIT contextMenuAsked(indexAt(event->pos()).row(), event->globalPos());
        return;
    }
    const QModelIndexList selected = selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    const QRect place = row >= 0 ? visualRect(selected.first()) : viewport()->rect();
    Q_EMIT contextMenuAsked(row, viewport()->mapToGlobal(place.center()));
}

void PlaylistBox::keyPressEvent(QKeyEvent *event) {
    // Shift+F10 opens the context menu as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent asked(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&asked);
        return;
    }
    QListWidget::keyPressEvent(event);
}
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

void PlaylistBox::dragLeaveEvent(QDragLeaveEvent *event) {
    showInsertion(-1);
    QListWidget::dragLeaveEvent(event);
}

void PlaylistBox::dragMoveEvent(QDragMoveEvent *event) {
    if (event->source() == this && event->mimeData()->hasFormat(kEntryFormat)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        const QPoint at = event->position().toPoint();
        showInsertion(insertionRow(at));
        // Near an edge the list scrolls, to reach the entries out of sight.
        if (at.y() < autoScrollMargin() || at.y() > viewport()->height() - autoScrollMargin()) {
            startAutoScroll();
        }
        return;
    }
    if (event->mimeData()->hasUrls()) {
        // A copy, never a move: the source must keep its files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PlaylistBox::dropEvent(QDropEvent *event) {
    showInsertion(-1);
    if (event->source() == this && event->mimeData()->hasFormat(kEntryFormat)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        bool ok = false;
        const int from = event->mimeData()->data(kEntryFormat).toInt(&ok);
        const int before = insertionRow(event->position().toPoint());
        if (ok) {
            moveEntry(from, before > from ? before - 1 : before);
        }
        return;
    }
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT filesDropped(droppedLocalFiles(*event->mimeData()));
}
