#pragma once

#include <QColor>

namespace testsupport {

// Whether a pixel read back from a screen shows `color`: YUV 4:2:0 and back, and the scaler's
// rounding, move each channel a little.
bool nearColor(QRgb pixel, const QColor &color, int tolerance = 48);

} // namespace testsupport
