#pragma once

#include "LineProtocol.h"
#include "Measure.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class QWidget;

// What the program's scenarios share: their report to the driver and the wait for a paint.
namespace bench {

void say(Report what, std::initializer_list<std::int64_t> values);

// From ACTION, run from the event loop as a user's input would be, to WINDOW painted as it now
// is and the event loop free again.
Ns untilPainted(QWidget &window, const std::function<void()> &action);

} // namespace bench
