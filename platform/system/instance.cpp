// The single-instance guard: one lock per user and home folder, and the one request a
// later copy may make of the running one.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/app.h"
#include "platform/own_folder.h"
#include "platform/seams/seams.h"
#include "platform/system/instance.h"
#include "platform/warning.h"

namespace platform {
namespace {

// The whole of what a later copy may say: "bring your windows back".
constexpr char kComeBack[] = "tokibako:come-back";
constexpr std::size_t kComeBackBytes = sizeof kComeBack - 1;
constexpr char kLockName[] = "instance.lock";

bool g_secondCopy = false;
std::function<void()> g_comeBack;

// The folder of the lock and the request socket: ~/.local/state/<program>, private to
// the user, walked so that no other user's link or folder can stand in for it. Every
// copy that one user starts with the same home thus finds the same lock, whatever else
// the session, a cron job or an ssh shell put in the environment.
OwnFolder LockFolderInHome(const std::string& own)
{
    const std::string home = HomeFolder();
    if (home.empty())
        return OwnFolder::Unusable("~/.local/state/" + own, "no home folder is known");
    return OwnFolder::Open(home, OwnFolder::Make::No)
        .Below(".local", OwnFolder::Make::Yes)
        .Below("state", OwnFolder::Make::Yes)
        .Below(own, OwnFolder::Make::Yes, true);
}

// Where the home folder cannot hold the lock (an account without one, say): the
// session's runtime folder, when it is the user's own and private as it must be.
OwnFolder LockFolderInRuntime(const std::string& own)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return OwnFolder::Unusable("$XDG_RUNTIME_DIR", "$XDG_RUNTIME_DIR is not set");
    OwnFolder folder = OwnFolder::Open(runtime, OwnFolder::Make::No);
    struct stat st {};
    if (folder.IsOpen() && (fstat(folder.Descriptor(), &st) != 0 || (st.st_mode & 0077) != 0))
        return OwnFolder::Unusable(runtime, std::string(runtime) + " is open to other users");
    return folder.Below(own, OwnFolder::Make::Yes, true);
}

std::string ProgramName()
{
    const std::string own = QCoreApplication::applicationName().toStdString();
    return own.empty() ? "tokibako" : own;
}

// Kept open, so that nothing can swap the folder between the checks and the uses.
OwnFolder& LockFolderHeld()
{
    static OwnFolder folder;
    return folder;
}

bool SameFile(int fd, int folder, const char* name)
{
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool OwnRegularFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// A fresh lock file, locked already, with a name of its own in the folder.
int FreshLockFile(int folder, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(kLockName) + "." + std::to_string(getpid()) + "." + std::to_string(attempt);
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Puts a fresh lock file, locked by this copy, in the place of what was seen at the
// lock's name: a file another user planted while the folder was open to others (and may
// hold locked for ever), a link, a pipe. The two change places in one step, so that what
// comes out can be looked at: anything but what was seen (the lock of another copy of
// ours, put there meanwhile) goes back. The lock file held, or -1 to look again.
int ReplaceLockFile(int folder, const struct stat& seen)
{
    std::string fresh;
    const int fd = FreshLockFile(folder, fresh);
    if (fd < 0)
        return -1;
    bool replaced = false;
    if (renameat2(folder, fresh.c_str(), folder, kLockName, RENAME_EXCHANGE) == 0) {
        struct stat out {};
        replaced = fstatat(folder, fresh.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && out.st_dev == seen.st_dev &&
                   out.st_ino == seen.st_ino;
        if (!replaced)
            renameat2(folder, fresh.c_str(), folder, kLockName, RENAME_EXCHANGE);
    } else if (errno == EINVAL || errno == ENOSYS) {
        // A file system that cannot exchange two names: a plain replace.
        replaced = renameat(folder, fresh.c_str(), folder, kLockName) == 0;
    }
    unlinkat(folder, fresh.c_str(), 0);
    if (replaced)
        return fd;
    close(fd);
    return -1;
}

enum class Lock { Taken, Held, Unavailable };

// Takes the lock in the folder: the user's own regular file, made when missing and put
// in place of anything else standing there. Held: another copy of ours has it.
Lock TakeLock(const OwnFolder& lockFolder, int& lockFd, std::string& problem)
{
    const int folder = lockFolder.Descriptor();
    const std::string path = lockFolder.Path() + "/" + kLockName;
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = openat(folder, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0) {
                problem = path + ": " + std::strerror(errno);
                return Lock::Unavailable;
            }
        }
        struct stat seen {};
        const int error = errno;
        if (fd < 0 ? fstatat(folder, kLockName, &seen, AT_SYMLINK_NOFOLLOW) != 0 : fstat(fd, &seen) != 0) {
            if (fd >= 0)
                close(fd);
            continue;  // gone since
        }
        if (fd < 0 || !OwnRegularFile(seen)) {
            if (fd >= 0)
                close(fd);
            else if (S_ISDIR(seen.st_mode) || (error != ELOOP && error != EACCES && error != EPERM && error != ENXIO)) {
                problem = S_ISDIR(seen.st_mode) ? path + " is a folder" : path + ": " + std::strerror(error);
                return Lock::Unavailable;
            }
            fd = ReplaceLockFile(folder, seen);
            if (fd >= 0 && SameFile(fd, folder, kLockName)) {
                lockFd = fd;
                return Lock::Taken;
            }
            if (fd >= 0)
                close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int locking = errno;
            close(fd);
            if (locking == EWOULDBLOCK)
                return Lock::Held;
            problem = path + " cannot be locked: " + std::strerror(locking);
            return Lock::Unavailable;
        }
        // Another copy may have put a fresh file in its place since it was opened.
        if (SameFile(fd, folder, kLockName)) {
            lockFd = fd;
            return Lock::Taken;
        }
        close(fd);
    }
    problem = path + " keeps changing";
    return Lock::Unavailable;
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
            if (g_comeBack)
                g_comeBack();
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
    static bool asked = false;
    if (asked)
        return false;  // this instance already holds (or could not take) the lock
    asked = true;
    const std::string own = ProgramName();
    OwnFolder folder = LockFolderInHome(own);
    std::string problem = folder.Problem();
    int lockFd = -1;
    Lock lock = folder.IsOpen() ? TakeLock(folder, lockFd, problem) : Lock::Unavailable;
    if (lock == Lock::Unavailable) {
        OwnFolder runtime = LockFolderInRuntime(own);
        std::string ignored;
        if (runtime.IsOpen() && (lock = TakeLock(runtime, lockFd, ignored)) != Lock::Unavailable)
            folder = std::move(runtime);
    }
    switch (lock) {
    case Lock::Taken:
        // The lock stays open for the life of the process; the kernel drops it with the
        // process, so a crash leaves nothing stale.
        ListenForLaterCopies(folder.Descriptor());
        LockFolderHeld() = std::move(folder);
        return false;
    case Lock::Held:
        g_secondCopy = true;
        LockFolderHeld() = std::move(folder);
        return true;
    case Lock::Unavailable:
        break;
    }
    // Refusing every start would be worse than letting a second copy run; the user
    // learns why the guard did not hold.
    Warn("no single-instance lock, so another copy may start as well: " + problem);
    return false;
}

void OnComeBackRequest(std::function<void()> handler)
{
    g_comeBack = std::move(handler);
}

void AskRunningCopyToComeBack()
{
    if (!g_secondCopy)
        return;
    sockaddr_un address;
    const int folder = LockFolderHeld().Descriptor();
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
