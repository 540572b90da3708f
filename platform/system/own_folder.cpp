#include "platform/own_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/system/fresh_name.h"

namespace platform {
namespace {

// Symbolic links followed in one walk before it gives up, as the kernel's own lookups do.
constexpr int kMostLinks = 40;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> names;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at && path.compare(at, slash - at, ".") != 0)
            names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& name : names)
        path += "/" + name;
    return path.empty() ? "/" : path;
}

std::string Child(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? "" : folder) + "/" + name;
}

// A path too long to print whole on one line, cut down to its start.
std::string Shortened(const std::string& path)
{
    constexpr std::size_t kShown = 48;
    return path.size() <= kShown ? path : path.substr(0, kShown) + "...";
}

bool Passwd(uid_t uid, passwd& entry, std::vector<char>& buffer)
{
    passwd* found = nullptr;
    return getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}

// Whether the group holds this user and nobody else: none of its listed members is
// somebody else, and it is nobody else's primary group.
bool GroupOfThisUserAlone(gid_t gid)
{
    std::vector<char> userBuffer(16384), groupBuffer(16384), otherBuffer(16384);
    passwd me{};
    group entry{};
    group* found = nullptr;
    if (!Passwd(geteuid(), me, userBuffer) ||
        getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &found) != 0 || !found)
        return false;
    bool member = me.pw_gid == gid;
    for (char** name = entry.gr_mem; name && *name; ++name) {
        if (std::strcmp(*name, me.pw_name) != 0)
            return false;
        member = true;
    }
    bool alone = member;
    setpwent();
    passwd other{};
    passwd* next = nullptr;
    while (alone && getpwent_r(&other, otherBuffer.data(), otherBuffer.size(), &next) == 0 && next)
        alone = !(next->pw_gid == gid && next->pw_uid != me.pw_uid);
    endpwent();
    return alone;
}

// How far a folder on the way to a walk's start may be trusted.
enum class Trust {
    Closed,   // only root and the user can change it
    Sticky,   // others may add entries, but rename or remove only their own
    Refused,  // somebody else could change what it holds
};

Trust TrustOf(const struct stat& st)
{
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return Trust::Refused;
    if (!OthersMayWrite(st.st_mode, st.st_gid))
        return Trust::Closed;
    return (st.st_mode & S_ISVTX) ? Trust::Sticky : Trust::Refused;
}

std::string RefusalOf(const std::string& path, const struct stat& st)
{
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return path + " belongs to another user";
    return path + " is writable by other users";
}

// Opens a folder again by its real path, each step without following a link.
int Reopen(const std::vector<std::string>& names)
{
    int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        if (fd < 0)
            return fd;
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

// How deep a removal goes into folders within folders before it leaves the rest alone.
constexpr int kDeepestRemoval = 16;

// Empties the open folder: every entry in it is unlinked, never followed, and every
// folder in it emptied and removed the same way. Whether it is empty now.
bool RemoveEntries(int folder, int depth)
{
    std::vector<std::string> names;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return false;
    }
    // Named first and removed after, since a folder read while it changes may skip some.
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    bool empty = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = empty && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            empty = (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) && empty;
            continue;
        }
        const int inner = depth < kDeepestRemoval
                              ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                              : -1;
        const bool emptied = inner >= 0 && RemoveEntries(inner, depth + 1);
        if (inner >= 0)
            close(inner);
        empty = emptied && unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && empty;
    }
    return empty;
}

}  // namespace

std::string HomeFolder()
{
    std::string home;
    if (const char* value = std::getenv("HOME"); value && value[0] == '/') {
        home = value;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        if (Passwd(getuid(), entry, buffer) && entry.pw_dir && entry.pw_dir[0] == '/')
            home = entry.pw_dir;
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home == "/" ? std::string() : home;
}

bool OthersMayWrite(unsigned mode, unsigned group)
{
    if (mode & S_IWOTH)
        return true;
    return (mode & S_IWGRP) && !GroupOfThisUserAlone(gid_t(group));
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_problem(std::move(other.m_problem)),
      m_missing(other.m_missing)
{
}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_problem = std::move(other.m_problem);
        m_missing = other.m_missing;
    }
    return *this;
}

OwnFolder::~OwnFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}

OwnFolder OwnFolder::Unusable(std::string path, std::string problem, bool missing)
{
    OwnFolder folder;
    folder.m_path = std::move(path);
    folder.m_problem = std::move(problem);
    folder.m_missing = missing;
    return folder;
}

OwnFolder OwnFolder::Open(const std::string& path, Make make)
{
    OwnFolder folder = Reach(path, make);
    if (!folder.IsOpen())
        return folder;
    // The start itself is the user's own, not merely a folder of the system's.
    struct stat st {};
    if (fstat(folder.m_fd, &st) != 0)
        return Unusable(path, path + ": " + ErrorText(errno));
    if (st.st_uid != geteuid() || OthersMayWrite(st.st_mode, st.st_gid))
        return Unusable(path, st.st_uid != geteuid() ? path + " belongs to another user"
                                                     : path + " is writable by other users");
    return folder;
}

// One folder at a time is held open, so that a walk needs two descriptors at most.
OwnFolder OwnFolder::Reach(const std::string& path, Make make)
{
    if (path.empty() || path[0] != '/')
        return Unusable(path, "\"" + path + "\" is not an absolute path");
    if (path.size() >= PATH_MAX)
        return Unusable(path, "the path " + Shortened(path) + " is too long");
    std::deque<std::string> todo = Components(path);
    std::vector<std::string> at;  // the real path of the folder reached
    int fd = -1;
    Trust trust = Trust::Refused;
    int links = 0;
    auto fail = [&fd](std::string where, std::string problem, bool missing = false) {
        if (fd >= 0)
            close(fd);
        return Unusable(std::move(where), std::move(problem), missing);
    };
    // What went wrong at a folder on the way; a lack of descriptors or memory is the
    // walk's own trouble, and is told of the folder it was going to.
    auto trouble = [&path](const std::string& where, int error) {
        const bool walks = error == EMFILE || error == ENFILE || error == ENOMEM;
        return (walks ? path : where) + ": " + ErrorText(error);
    };
    // Takes the folder just opened as the one reached: empty when it may be passed
    // through, otherwise why not.
    auto reached = [&](const std::string& where) -> std::string {
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0)
            return trouble(where, errno);
        trust = TrustOf(st);
        return trust == Trust::Refused ? RefusalOf(where, st) : std::string();
    };
    // Goes back to the folder at `at`, from the root down.
    auto restart = [&]() -> std::string {
        if (fd >= 0)
            close(fd);
        fd = Reopen(at);
        return reached(Joined(at));
    };
    if (std::string problem = restart(); !problem.empty())
        return fail("/", problem);
    while (!todo.empty()) {
        const std::string name = todo.front();
        todo.pop_front();
        if (name == "..") {
            if (!at.empty())
                at.pop_back();
            if (std::string problem = restart(); !problem.empty())
                return fail(Joined(at), problem);
            continue;
        }
        const std::string here = Child(Joined(at), name);
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            int error = errno;
            if (error == ENOENT && make == Make::Yes) {
                const bool made =
                    mkdirat(fd, name.c_str(), 0700) == 0 && fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
                error = made ? 0 : errno;
            }
            if (error == ENOENT)
                return fail(here, here + " does not exist", true);
            if (error != 0)
                return fail(here, trouble(here, error));
        }
        if (S_ISLNK(st.st_mode)) {
            // A link says what whoever may write its folder wants it to say: in a sticky
            // folder, only a link of root's or the user's own is taken.
            if (trust == Trust::Sticky && st.st_uid != 0 && st.st_uid != geteuid())
                return fail(here, here + " is a symbolic link of another user's");
            if (++links > kMostLinks)
                return fail(here, here + ": " + ErrorText(ELOOP));
            std::vector<char> target(PATH_MAX);
            const ssize_t n = readlinkat(fd, name.c_str(), target.data(), target.size());
            if (n <= 0 || std::size_t(n) >= target.size())
                return fail(here, here + " cannot be read as a link");
            const std::string to(target.data(), std::size_t(n));
            const std::deque<std::string> more = Components(to);
            todo.insert(todo.begin(), more.begin(), more.end());
            if (to[0] == '/') {
                at.clear();
                if (std::string problem = restart(); !problem.empty())
                    return fail("/", problem);
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(here, here + " is not a folder");
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(fd);
        fd = next;
        if (fd < 0)
            return fail(here, trouble(here, error));
        at.push_back(name);
        if (std::string problem = reached(here); !problem.empty())
            return fail(here, problem);
    }
    OwnFolder folder;
    folder.m_fd = fd;
    folder.m_path = path;
    return folder;
}

OwnFolder OwnFolder::Below(const std::string& name, Make make, bool closeToOthers) const
{
    const std::string here = Child(m_path, name);
    if (!IsOpen())
        return Unusable(here, m_problem, m_missing);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Unusable(here, "\"" + name + "\" is not the name of a folder");
    const int made = make == Make::Yes && mkdirat(m_fd, name.c_str(), 0700) != 0 ? errno : 0;
    const int fd = openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A folder that could not be made says why it could not.
        const int error = errno == ENOENT && made != 0 && made != EEXIST ? made : errno;
        struct stat st {};
        if (fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                return Unusable(here, here + " is a symbolic link");
            if (!S_ISDIR(st.st_mode))
                return Unusable(here, here + " is not a folder");
        }
        if (error == ENOENT)
            return Unusable(here, here + " does not exist", true);
        return Unusable(here, here + ": " + ErrorText(error));
    }
    OwnFolder folder;
    folder.m_fd = fd;
    folder.m_path = here;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return Unusable(here, here + ": " + ErrorText(errno));
    if (st.st_uid != geteuid())
        return Unusable(here, here + " belongs to another user");
    if (closeToOthers && (st.st_mode & 0077) != 0) {
        if (fchmod(fd, 0700) != 0)
            return Unusable(here, here + " cannot be closed to other users: " + ErrorText(errno));
    } else if (OthersMayWrite(st.st_mode, st.st_gid)) {
        return Unusable(here, here + " is writable by other users");
    }
    return folder;
}

OwnFolder OwnFolder::FreshPlace(const std::string& in)
{
    OwnFolder place = Reach(in, Make::No);
    if (!place.IsOpen())
        return place;
    struct stat st {};
    if (fstat(place.m_fd, &st) != 0)
        return Unusable(in, in + ": " + ErrorText(errno));
    const bool closed = st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
    const bool sticky = st.st_uid == 0 && (st.st_mode & S_ISVTX);
    if (!closed && !sticky)
        return Unusable(in, st.st_uid != geteuid() ? in + " belongs to another user" : in + " is open to other users");
    return place;
}

OwnFolder OwnFolder::MakeFresh(const std::string& in, const std::string& prefix)
{
    OwnFolder place = FreshPlace(in);
    if (!place.IsOpen())
        return place;
    struct stat st {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + FreshSuffix();
        if (mkdirat(place.m_fd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return Unusable(Child(in, name), Child(in, name) + ": " + ErrorText(errno));
        }
        OwnFolder made = place.Below(name, Make::No);
        // Made just now and nobody else's to rename: only a umask could have opened it.
        const bool open = made.IsOpen() && fstat(made.m_fd, &st) == 0;
        if (made.IsOpen() && (!open || ((st.st_mode & 0077) != 0 && fchmod(made.m_fd, 0700) != 0))) {
            made.Remove();
            return Unusable(Child(in, name), Child(in, name) + " cannot be closed to other users");
        }
        return made;
    }
    return Unusable(in, in + ": no fresh name was found for a folder");
}

bool OwnFolder::Remove()
{
    if (!IsOpen())
        return false;
    bool gone = RemoveEntries(m_fd, 0);
    // Removed by its path only while that path still names the folder that was emptied.
    struct stat open {}, named {};
    gone = gone && fstat(m_fd, &open) == 0 && fstatat(AT_FDCWD, m_path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
           unlinkat(AT_FDCWD, m_path.c_str(), AT_REMOVEDIR) == 0;
    close(m_fd);
    m_fd = -1;
    return gone;
}

}  // namespace platform
