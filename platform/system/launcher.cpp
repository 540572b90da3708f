#include "platform/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/seams/seams.h"

namespace platform {
namespace {

bool IsProgramFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Runs in the child of a forked process, where only async-signal-safe calls may be
// made: the program starts with the signals as a new process has them. When it cannot
// start, the reason goes down the report pipe, which a successful start closes.
[[noreturn]] void Exec(const char* path, char* const argv[], int report)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(path, argv);
    const int error = errno;
    [[maybe_unused]] ssize_t n = write(report, &error, sizeof error);
    _exit(127);
}

StartResult Failure(int error)
{
    switch (error) {
    case EAGAIN: return StartResult::TooManyProcesses;
    case EMFILE:
    case ENFILE: return StartResult::TooManyFiles;
    case ENOMEM: return StartResult::OutOfMemory;
    default: return StartResult::NotStartable;
    }
}

}  // namespace

StartResult StartProgram(const std::string& path)
{
    if (path.empty())
        return StartResult::NotStartable;
    if (seams::detail::ProgramStartsCaptured()) {
        seams::ProgramStarts().push_back(path);
        return StartResult::Started;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return Failure(errno);
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // A go-between starts a session and the program in it, then leaves at once: the
    // program is no child of ours, so nothing of it is ever left for us to collect.
    const pid_t between = fork();
    if (between == 0) {
        close(report[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0)
            Exec(path.c_str(), argv, report[1]);
        if (program < 0) {
            const int error = errno;
            [[maybe_unused]] ssize_t n = write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    const int forkError = errno;
    close(report[1]);
    if (between < 0) {
        close(report[0]);
        return Failure(forkError);
    }
    while (waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe ends when the program's image replaces the child (nothing was written)
    // or when the child gives up (the reason was written first).
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == 0)
        return StartResult::Started;
    return n == ssize_t(sizeof error) ? Failure(error) : StartResult::NotStartable;
}

std::vector<std::string> FindOnPath(const std::vector<std::string>& names)
{
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "";
    std::vector<std::string> found;
    for (const std::string& name : names) {
        std::size_t begin = 0;
        while (begin <= path.size()) {
            std::size_t end = path.find(':', begin);
            if (end == std::string::npos)
                end = path.size();
            const std::string folder = path.substr(begin, end - begin);
            // An empty entry means the current folder, and "." or "bin" one relative to
            // it: no place to take a program from.
            if (folder.starts_with('/') && IsProgramFile(folder + "/" + name))
                found.push_back(folder + "/" + name);
            begin = end + 1;
        }
    }
    return found;
}

}  // namespace platform
