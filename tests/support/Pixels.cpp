/*
 * Compares colours channel by channel, limit included: at tolerance 48, red 207 matches 255, 206
 * does not.
 */
#include "support/Pixels.h"

#include <QtGlobal>

namespace testsupport {

bool nearColor(QRgb pixel, const QColor &color, int tolerance) {
    return qAbs(qRed(pixel) - color.red()) <= tolerance &&
           qAbs(qGreen(pixel) - color.green()) <= tolerance &&
           qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

} // namespace testsupport
