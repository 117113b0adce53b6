#pragma once

#include "base/MediaPath.h"

#include <QList>

class QMimeData;

// The files a drop carries, as full local paths in the drop's order, with the bytes of their
// names exactly as the URLs carry them. Other URLs are left out: the list holds local files only.
QList<MediaPath> droppedLocalFiles(const QMimeData &data);
