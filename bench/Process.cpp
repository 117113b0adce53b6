/*
 * Starts a child with its standard output on a pipe, hands back what it writes as whole lines, and
 * ends and reaps it. start() sets m_pid and m_out; running() polls without blocking, and
 * waitForExit() and stop() are built on it, so m_pid turns to -1 once the end is seen. The pipe
 * outlives the child: its last lines can be read until stop() closes it, which the destructor also
 * calls.
 */
#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

Process::~Process() {
    stop();
}

bool Process::start(const std::vector<std::string> &argv, const std::string &errorLog,
                    const std::vector<std::string> &env) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 on standard
    // output does not inherit the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char *> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string &set) {
            // Compares names with their "=": "HOME=/a" gives way to "HOME=/b", but "HOMEX=/a"
            // stays.
            return entry.substr(0, entry.find('=') + 1) == set.substr(0, set.find('=') + 1);
        });
        if (!replaced) {
            environment.push_back(*variable);
        }
    }
    for (const std::string &set : env) {
        environment.push_back(const_cast<char *>(set.c_str()));
    }
    environment.push_back(nullptr);
    const int result =
        posix_spawnp(&m_pid, args.front(), &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the driver held a write end itself, the pipe would never reach end of file.
    close(pipeFds[1]);
    if (result != 0) {
        close(pipeFds[0]);
        m_pid = -1;
        return false;
    }
    m_out = pipeFds[0];
    // Affects the driver's end only; the child's writes still block when the pipe is full.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    return true;
}

void Process::reap(int options) {
    if (m_pid <= 0) {
        return;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and nothing changes. Once reaped, the
    // pid may be reused by the system, so it is forgotten at once.
    if (waitpid(m_pid, &status, options) == m_pid) {
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
    }
}

bool Process::running() {
    reap(WNOHANG);
    return m_pid > 0;
}

std::vector<std::string> Process::readLines() {
    std::vector<std::string> lines;
    if (m_out < 0) {
        return lines;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    // From "a\nb" this returns "a" and keeps "b" until the rest of its line arrives.
    for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
        lines.push_back(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
    }
    return lines;
}

bool Process::waitForExit(Ns timeout) {
    const Ns until = now() + timeout;
    while (running()) {
        if (now() > until) {
            return false;
        }
        napMicroseconds(5000);
    }
    return true;
}

void Process::stop(Ns grace) {
    if (running()) {
        kill(m_pid, SIGTERM);
        if (!waitForExit(grace)) {
            kill(m_pid, SIGKILL);
            reap(0);
        }
    }
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
}

} // namespace bench
