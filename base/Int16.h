#pragma once

#include "base/FatalError.h"

#include <QString>

#include <cstdint>

// List positions and counts are 16-bit signed. An overflow must never pass silently, so every
// sum goes through these and a wrap ends in the standard error report.
namespace int16 {

inline std::int16_t add(std::int16_t a, std::int16_t b) {
    std::int16_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        reportFatalError(QStringLiteral("16 ビット整数のオーバーフロー (%1 + %2)").arg(a).arg(b));
    }
    return result;
}

inline std::int16_t sub(std::int16_t a, std::int16_t b) {
    std::int16_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        reportFatalError(QStringLiteral("16 ビット整数のオーバーフロー (%1 - %2)").arg(a).arg(b));
    }
    return result;
}

inline std::int16_t narrow(int value) {
    if (value < INT16_MIN || value > INT16_MAX) {
        reportFatalError(QStringLiteral("16 ビット整数のオーバーフロー (%1)").arg(value));
    }
    return static_cast<std::int16_t>(value);
}

} // namespace int16
