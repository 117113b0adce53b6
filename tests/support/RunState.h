#pragma once

#include <QString>

class Form1;

namespace testsupport {

// The playlist window tells that the run is over: "再生終了", the list can be cleared again
// and the run button offers "連続再生".
bool runClosed(const Form1 &form1);

// What the playlist window shows of the run, for a failure message.
QString describeRun(const Form1 &form1);

} // namespace testsupport
