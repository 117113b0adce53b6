#pragma once

#include "Measure.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// A child process whose standard output is read line by line without ever blocking the
// driver's sampling loop. Standard error goes to a log file for when something fails.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // argv[0] is looked up in PATH; env holds "NAME=value" set on top of the driver's own.
    // Returns false if it could not be started.
    bool start(const std::vector<std::string> &argv, const std::string &errorLog,
               const std::vector<std::string> &env = {});

    pid_t pid() const { return m_pid; }
    // The exit status once it has ended by itself (-1 if killed by a signal).
    int exitCode() const { return m_exitCode; }
    bool running();
    // Complete lines that arrived since the last call.
    std::vector<std::string> readLines();
    // Waits for the process to end by itself; false if it had not after the timeout.
    bool waitForExit(Ns timeout);
    // SIGTERM, then SIGKILL if it does not go within the grace time.
    void stop(Ns grace = 3 * kSecond);

private:
    void reap(int options);

    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_out = -1;
    std::string m_pending;
};

} // namespace bench
