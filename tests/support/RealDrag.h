#pragma once

#include <QByteArrayList>
#include <QPoint>
#include <QStringList>

class QWidget;

namespace testsupport {

// xdotool's steps of a drag with the left button from `from` to `to` (global points), measured
// to start and end a drag every time.
QStringList dragSteps(QPoint from, QPoint to);

// Drags `uris` (already percent-encoded, as a file manager writes them) from another program
// (drag_source) onto `target` through the X server's drag protocol, the pointer moved by
// xdotool, with the event loop running meanwhile. True once the source saw the drop accepted.
// With `rawBytes` the list carries the bytes of a name that are not ASCII as they are, not
// percent-encoded, as some programs write it.
bool dragFromOtherProgram(const QByteArrayList &uris, QWidget *target, bool rawBytes = false);

// The pointer pressed at `from` and released at `to` (on the screen) through the X server, in the
// steps that make a drag start and land every time, the event loop running meanwhile.
bool dragWithPointer(QPoint from, QPoint to);

// xdotool with these words, the event loop running meanwhile; true once it ran them all. Held up
// by a blocking wait instead, the X server's pointer moves pile up and the toolkit folds them into
// the last one, which is no move at all where it ends on a spot the pointer was known at.
bool xdotool(const QStringList &words);

// A local path as a file manager's `text/uri-list` names it: every byte outside the unreserved
// characters percent-encoded, the bytes that are not UTF-8 included.
QByteArray managerUri(const QByteArray &path);

} // namespace testsupport
