#pragma once

#include <QStringList>

class QMimeData;

// The file names a drop carries, as full local paths in the drop's order. Other URLs are left
// out: the list holds local files only.
QStringList droppedLocalFiles(const QMimeData &data);
