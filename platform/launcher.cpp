#include "platform/launcher.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/seams.h"

namespace platform {
namespace {

bool IsProgramFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Runs in the child of a forked process, where only async-signal-safe calls may be
// made: the program starts with the signals as a new process has them.
[[noreturn]] void Exec(const char* path, char* const argv[])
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
    _exit(127);
}

}  // namespace

void StartProgram(const std::string& path)
{
    if (path.empty())
        return;
    if (seams::detail::ProgramStartsCaptured()) {
        seams::ProgramStarts().push_back(path);
        return;
    }
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // A go-between starts a session and the program in it, then leaves at once: the
    // program is no child of ours, so nothing of it is ever left for us to collect.
    const pid_t between = fork();
    if (between == 0) {
        setsid();
        if (fork() == 0)
            Exec(path.c_str(), argv);
        _exit(0);
    }
    if (between > 0)
        while (waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
        }
}

std::string FindOnPath(const std::vector<std::string>& names)
{
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "";
    for (const std::string& name : names) {
        std::size_t begin = 0;
        while (begin <= path.size()) {
            std::size_t end = path.find(':', begin);
            if (end == std::string::npos)
                end = path.size();
            const std::string folder = path.substr(begin, end - begin);
            // An empty entry would mean the current directory, which is no place to take
            // a program from.
            if (!folder.empty() && IsProgramFile(folder + "/" + name))
                return folder + "/" + name;
            begin = end + 1;
        }
    }
    return {};
}

}  // namespace platform
