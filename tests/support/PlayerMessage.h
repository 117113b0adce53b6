#pragma once

class QLabel;
class QWidget;

namespace testsupport {

// The message a media component shows for a file it cannot play ("再生できません"...), if one
// is showing. The label has no object name: it is known by its text.
QLabel *unplayableMessage(const QWidget &component);

} // namespace testsupport
