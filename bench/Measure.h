#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

// Clock and /proc readings shared by the driver and the program's scenarios, so that both
// sides of every comparison are read the same way.
namespace bench {

using Ns = std::int64_t;

constexpr Ns kMs = 1'000'000;
constexpr Ns kSecond = 1'000'000'000;

// CLOCK_MONOTONIC is one clock for all processes: stamps from a scenario process and from the
// driver can be subtracted from each other.
Ns now();

// VmHWM of /proc/PID/status: the peak resident set so far, in KiB.
std::optional<long> peakRssKiB(pid_t pid);

// VmRSS of /proc/PID/status: the resident set now, in KiB.
std::optional<long> residentKiB(pid_t pid);

// The resident pages of the toolkit's own files in PID, from /proc/PID/smaps, in KiB: Qt's
// libraries and plugins, ICU's i18n library (its common one mpv maps too) and the fonts
// opened. The mpv player maps none of them; what remains of a peak beyond them is the
// program's and the engine's own.
std::optional<long> toolkitResidentKiB(pid_t pid);

// utime + stime of /proc/PID/stat, all threads, in seconds.
std::optional<double> cpuSeconds(pid_t pid);

// Voluntary and involuntary context switches of all of PID's threads so far
// (/proc/PID/task/*/status): each time a thread woke up or was put aside.
std::optional<long> contextSwitches(pid_t pid);

// Sleeps for a short while without spinning.
void napMicroseconds(long us);

} // namespace bench
