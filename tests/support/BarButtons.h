#pragma once

class QToolButton;
class QWidget;

namespace testsupport {

// The player's own buttons below the picture. They have no object names: play/pause is the
// bar's first button, stop the one whose tool tip is "停止".
QToolButton *playPauseButton(const QWidget &component);
QToolButton *stopButton(const QWidget &component);

} // namespace testsupport
