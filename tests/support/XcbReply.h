#pragma once

#include <cstdlib>
#include <memory>

namespace testsupport {

// Owns a reply the X server's client library allocated; it is freed with free().
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace testsupport
