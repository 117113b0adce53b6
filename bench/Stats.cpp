/*
 * Converts measured values to display units and condenses samples into one short text; the median
 * sorts its own copy, so the caller's samples keep their measured order.
 */
#include "Stats.h"

#include <algorithm>
#include <cstdio>

namespace bench {

double toMs(Ns ns) {
    return static_cast<double>(ns) / static_cast<double>(kMs);
}

double kibToMib(long long kib) {
    return static_cast<double>(kib) / 1024.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Samples 4, 1, 3, 2 give (2 + 3) / 2 = 2.5. An empty set would index out of range here, so
    // callers test for that first.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string summary(const std::vector<double> &values, int decimals) {
    if (values.empty()) {
        return "n/a";
    }
    char text[64];
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", decimals, median(values), decimals, *low,
                  decimals, *high);
    return text;
}

} // namespace bench
