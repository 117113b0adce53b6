/*
 * Reads the monotonic clock, and a process's memory, CPU time and context switches from its text
 * files under /proc. Nothing is kept between calls, so a rate has to be taken as the difference of
 * two readings. A process whose files cannot be opened gives an empty result, which callers can
 * tell from a true zero.
 */
#include "Measure.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

Ns now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Ns>(ts.tv_sec) * kSecond + ts.tv_nsec;
}

namespace {

std::optional<long> statusKiB(pid_t pid, const std::string &field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matched from the line's start, colon included; strtol then skips the blanks before the
        // number and stops at the unit.
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    // Also reached for a process that has exited but is not yet reaped: its status has no Vm
    // lines.
    return std::nullopt;
}

bool isToolkitFile(const std::string &path) {
    // ICU's common library and data are mpv's too; its i18n library is the toolkit's alone.
    for (const char *part : {"/libQt6", "/qt6/plugins/", "/libicui18n", "/fonts/"}) {
        if (path.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<long> peakRssKiB(pid_t pid) {
    return statusKiB(pid, "VmHWM:");
}

std::optional<long> residentKiB(pid_t pid) {
    return statusKiB(pid, "VmRSS:");
}

std::optional<long> toolkitResidentKiB(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    if (!smaps) {
        return std::nullopt;
    }
    long total = 0;
    bool counted = false; // the mapping the lines below belong to
    std::string line;
    while (std::getline(smaps, line)) {
        // A mapping's own line starts with its address range; its fields follow as "Name: value".
        const std::size_t space = line.find(' ');
        // In "7f00-7f10 r-xp" the dash at 4 comes before the space at 9; "Rss: 4 kB" has no dash,
        // and npos is never below the space's position.
        if (space != std::string::npos && line.find('-') < space) {
            const std::size_t path = line.find('/');
            // Set anew for each mapping, so one without a path ends the counting of the file
            // before it.
            counted = path != std::string::npos && isToolkitFile(line.substr(path));
        } else if (counted && line.rfind("Rss:", 0) == 0) {
            total += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return total;
}

std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return std::nullopt;
    }
    // The command name may hold spaces and parentheses: fields are counted after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // In "7 (a b) S 1" the last parenthesis is at 6, so the fields start at 8 with the state.
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;) {
        values.push_back(field);
    }
    // values[0] is field 3 (state); utime and stime are fields 14 and 15.
    if (values.size() < 13) {
        return std::nullopt;
    }
    const double ticks =
        std::strtod(values[11].c_str(), nullptr) + std::strtod(values[12].c_str(), nullptr);
    // Clock ticks to seconds: at 100 ticks a second, 250 make 2.5.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<long> contextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    long total = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        // A thread that ended since it was listed has no file to open and adds nothing.
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            for (const char *field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
                // Matching at the start keeps the first name from being found inside the second.
                if (line.rfind(field, 0) == 0) {
                    total += std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
                }
            }
        }
    }
    closedir(dir);
    return total;
}

void napMicroseconds(long us) {
    // The nanosecond part must stay below a second: 1,500,000 becomes 1 s and 500,000,000 ns.
    timespec ts{us / 1'000'000, (us % 1'000'000) * 1000};
    nanosleep(&ts, nullptr);
}

} // namespace bench
