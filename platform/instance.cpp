// The single-instance guard: one lock per user and home folder, and the one request a
// later copy may make of the running one.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/app_impl.h"
#include "platform/seams.h"
#include "platform/tray_impl.h"

namespace platform {
namespace {

// The whole of what a later copy may say: "your windows cannot be reached, show them".
constexpr char kComeBack[] = "tokibako:come-back";
constexpr std::size_t kComeBackBytes = sizeof kComeBack - 1;

bool g_secondCopy = false;

// The home folder: $HOME when it names one, otherwise the account's. Every copy that one
// user starts with the same home thus finds the same lock, whatever else the session,
// a cron job or an ssh shell put in the environment.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// Opens (and makes when missing) one folder below an open one. With exclusive set the
// folder must be a real folder of this user that nobody else may enter: a symbolic link,
// a file or somebody else's folder in its place is refused, and a folder of ours that
// others could enter is closed to them.
int OpenFolderIn(int parent, const char* name, bool exclusive)
{
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (exclusive ? O_NOFOLLOW : 0));
    if (fd < 0 || !exclusive)
        return fd;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        ((st.st_mode & 0077) != 0 && fchmod(fd, 0700) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The folder of the lock and the request socket: ~/.local/state/<program>, private to
// the user. Kept open, so that nothing can swap it between the checks and the uses.
int LockFolder()
{
    static int folder = -2;
    if (folder != -2)
        return folder;
    folder = -1;
    const std::string home = HomeFolder();
    if (home.empty())
        return folder;
    int fd = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char* name : {".local", "state"}) {
        if (fd < 0)
            return folder;
        const int next = OpenFolderIn(fd, name, false);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return folder;
    const std::string own = QCoreApplication::applicationName().toStdString();
    folder = OpenFolderIn(fd, own.empty() ? "tokibako" : own.c_str(), true);
    close(fd);
    return folder;
}

// The request socket's address: the folder by its open descriptor, which keeps the
// address short however long the home folder's path is.
bool SocketAddress(int folder, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const int n = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/instance.sock", folder);
    return n > 0 && std::size_t(n) < sizeof address.sun_path;
}

// A request from a later copy: taken only from a process of this same user, and only
// the one fixed message.
void ReadRequests(int socketFd)
{
    for (;;) {
        char data[sizeof kComeBack] = {};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
        iovec part{data, sizeof data};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(socketFd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0)
            return;
        bool sameUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
                c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
                ucred sender{};
                std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
                sameUser = sender.uid == getuid();
            }
        }
        if (sameUser && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) && std::size_t(n) == kComeBackBytes &&
            std::memcmp(data, kComeBack, kComeBackBytes) == 0)
            RestoreUnreachableIconWindows();
    }
}

// The running copy listens beside its lock. The lock says no other copy runs, so a
// socket left there by one that crashed can go.
void ListenForLaterCopies(int folder)
{
    sockaddr_un address;
    if (!SocketAddress(folder, address))
        return;
    unlinkat(folder, "instance.sock", 0);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    const int on = 1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [fd] { ReadRequests(fd); });
}

}  // namespace

bool PrevInstance()
{
    if (const auto& fixed = seams::detail::PrevInstance())
        return *fixed;
    static int lockFd = -2;
    if (lockFd != -2)
        return false;  // this instance already holds (or could not make) the lock
    lockFd = -1;
    const int folder = LockFolder();
    if (folder < 0)
        return false;
    lockFd = openat(folder, "instance.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    // The kernel drops the lock with the process, so a crash leaves nothing stale.
    if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
        ListenForLaterCopies(folder);
        return false;
    }
    g_secondCopy = errno == EWOULDBLOCK;
    return g_secondCopy;
}

void AskRunningCopyToComeBack()
{
    if (!g_secondCopy)
        return;
    sockaddr_un address;
    const int folder = LockFolder();
    if (folder < 0 || !SocketAddress(folder, address))
        return;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n =
        sendto(fd, kComeBack, kComeBackBytes, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

}  // namespace platform
