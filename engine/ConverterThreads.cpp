#include "engine/ConverterThreads.h"

#include <algorithm>

namespace {

// 1280 x 1024, a 720p window with room to spare.
constexpr long long kOneThreadPixels = 1280LL * 1024;

} // namespace

int converterThreadsFor(QSize pixels, int cores) {
    const long long area =
        static_cast<long long>(std::max(pixels.width(), 0)) * std::max(pixels.height(), 0);
    const int wanted = area <= kOneThreadPixels ? 1 : 2;
    return std::min(wanted, std::max(cores, 1));
}
