/*
 * Keeps the samples of both sides by row key, counts failures and tells them on stderr.
 */
#include "Results.h"

#include "Stats.h"

#include <cstdio>

namespace bench {

void Results::add(const std::string &key, bool program, double value) {
    if (program) {
        m_samples[key].program.push_back(value);
    } else {
        // Only mpv's key takes the suffix, and it comes last, after any "-own" that addPeak put
        // on.
        m_samples[key + m_mpvSuffix].mpv.push_back(value);
    }
}

void Results::addPeak(const std::string &key, bool program, long peakKiB, long toolkitKiB) {
    add(key, program, kibToMib(peakKiB));
    // A peak of 200 MiB with 50 MiB of toolkit gives 150 here.
    add(key + "-own", program, kibToMib(peakKiB - toolkitKiB));
    if (program) {
        add(key + "-toolkit", program, kibToMib(toolkitKiB));
    }
}

void Results::failed(const std::string &what) {
    ++m_failures;
    progress("FAILED: " + what + " (see " + m_log + ")");
}

Samples Results::samples(const std::string &key) const {
    const auto found = m_samples.find(key);
    return found == m_samples.end() ? Samples{} : found->second;
}

void progress(const std::string &text) {
    std::fprintf(stderr, "bench: %s\n", text.c_str());
}

} // namespace bench
