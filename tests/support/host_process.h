#pragma once

// Runs the real `wildmane` binary in a child process, for what only a process shows: its exit status, what
// it prints, and how it dies. The child may get a file-size limit, which stands in for a full disk and binds
// root as well.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace support {

struct HostProcess {
    std::vector<std::string> args;          // after the program name
    std::map<std::string, std::string> env; // added to or replacing the test's environment
    std::optional<rlim_t> fileSizeLimit;    // bytes; writes past it fail (SIGXFSZ is ignored)
};

struct HostResult {
    int exitCode = -1; // the exit status, or -1 when a signal ended the process
    int signal = 0;    // the signal that ended it, if one did
    std::string out, err;
};

inline HostResult RunHostProcess(const HostProcess& p) {
    // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
    std::vector<std::string> argStore = {WM_HOST_BINARY};
    argStore.insert(argStore.end(), p.args.begin(), p.args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!p.env.contains(entry.substr(0, entry.find('='))))
            envStore.push_back(entry);
    }
    for (const auto& [name, value] : p.env)
        envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    HostResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        result.err = "pipe failed";
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        if (p.fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{*p.fileSizeLimit, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace support
