#include "platform/binary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/own_folder.h"
#include "platform/seams/seams.h"
#include "platform/system/fresh_name.h"

namespace platform {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The longest tail past the record that a save copies into the new file. A file far
// longer than any record (a stray copy over it, or a sparse one that a disk error left)
// would make the exit copy all of it, holes filled: minutes of writing and the whole size
// again on the disk, while the desktop waits for the program to end.
constexpr off_t kLongestTailCopied = 64 * 1024;

// Opens for writing, or fails as the disk under a test is told to.
int OpenForWriting(const std::string& path, int folder, const char* name, int flags, mode_t mode)
{
    if (const seams::FileFault* fault = seams::detail::FileFaultOf(path); fault && fault->openForWriting) {
        errno = fault->openForWriting;
        return -1;
    }
    return folder >= 0 ? openat(folder, name, flags, mode) : open(path.c_str(), flags, mode);
}

// The errors of an open for writing after which the file may still be read: a file made
// read-only or immutable, a read-only disk, a program file that runs.
bool MayStillRead(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// The errors of making the new file beside the old one after which the record can still
// be written where it stands: a folder we may not write in, a full disk or quota, no
// descriptor left. The 29 bytes then go over the old ones, which needs neither.
bool InPlaceStillWorks(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT ||
           error == EMFILE || error == ENFILE;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// Copies everything of `from` beyond `offset` to the same place in `to`.
bool CopyTail(int from, int to, off_t offset)
{
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = pread(from, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, std::size_t(n), offset))
            return false;
        offset += n;
    }
}

bool TailTooLongToCopy(int fd, std::size_t recordSize)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_size - off_t(recordSize) > kLongestTailCopied;
}

// The steps that put a save on the disk, each noted for a test that follows their order.
bool Sync(int fd, const std::string& name)
{
    if (fsync(fd) != 0)
        return false;
    if (seams::detail::FileStepsRecorded())
        seams::FileSteps().push_back("sync " + name);
    return true;
}

bool Rename(int folder, const std::string& from, const std::string& to)
{
    if (renameat(folder, from.c_str(), folder, to.c_str()) != 0)
        return false;
    if (seams::detail::FileStepsRecorded())
        seams::FileSteps().push_back("rename " + from + " " + to);
    return true;
}

// The file a path names, through any symbolic links, so that replacing it keeps the link.
std::string TargetOf(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The folder to make the new file in; one we may not list still takes new names.
int OpenFolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 || errno != EACCES ? fd : open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new file of ours beside the old one, "tokib.dat." and six letters or digits.
int MakeTemporary(int folder, const std::string& name, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + "." + FreshSuffix();
        const int fd = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A write killed between making its temporary file and renaming it leaves that file
// behind; the next write clears those of our pattern away, and only our own files.
void RemoveStaleTemporaries(int folder, const std::string& name)
{
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    const std::string prefix = name + ".";
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        if (IsFreshName(entry->d_name, prefix) &&
            fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(dir);
}

}  // namespace

BinaryFile::BinaryFile(std::string path, Missing missing) : m_path(std::move(path))
{
    // Non-blocking, so that a pipe or device of that name cannot hang the open; only a
    // regular file is kept.
    const int create = missing == Missing::Leave ? 0 : O_CREAT;
    m_fd = OpenForWriting(m_path, -1, nullptr, O_RDWR | create | kOpenFlags, 0666);
    if (m_fd < 0 && MayStillRead(errno)) {
        // A file the user made read-only or immutable (or one on a read-only disk) is
        // still read, so the settings in it apply; it is only never written.
        m_readOnlyError = errno;
        m_fd = open(m_path.c_str(), O_RDONLY | kOpenFlags);
        m_readOnly = true;
    }
    if (m_fd < 0) {
        m_absent = errno == ENOENT && missing == Missing::Leave;
        if (!m_absent)
            Fail(errno);
        return;
    }
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Refuse("is not a regular file");
        return;
    }
    // The new content is made beside the file the path leads to, so a link stays a link.
    const std::string target = TargetOf(m_path);
    m_name = NameOf(target);
    m_folder = OpenFolder(FolderOf(target));
    m_ownsFolder = true;
}

BinaryFile::BinaryFile(const OwnFolder& folder, const std::string& name)
    : m_path(folder.Path() + "/" + name), m_name(name), m_folder(folder.Descriptor())
{
    if (m_folder < 0) {
        m_problem = folder.Problem();
        return;
    }
    m_fd = OpenForWriting(m_path, m_folder, m_name.c_str(), O_RDWR | O_NOFOLLOW | kOpenFlags, 0);
    if (m_fd < 0 && MayStillRead(errno)) {
        m_readOnlyError = errno;
        m_fd = openat(m_folder, m_name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
        m_readOnly = true;
    }
    if (m_fd < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOENT)
            m_absent = true;
        else if (fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            m_problem = m_path + " is a symbolic link";
        else
            Fail(error);
        return;
    }
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        Refuse("is not a regular file");
    else if (st.st_uid != geteuid())
        Refuse("belongs to another user");
    else if (OthersMayWrite(st.st_mode, st.st_gid))
        Refuse("is writable by other users");
}

BinaryFile::~BinaryFile()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_ownsFolder && m_folder >= 0)
        close(m_folder);
}

bool BinaryFile::Fail(int error)
{
    m_problem = m_path + ": " + std::strerror(error);
    return false;
}

void BinaryFile::Refuse(std::string why)
{
    close(m_fd);
    m_fd = -1;
    m_problem = m_path + " " + why;
}

bool BinaryFile::Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool BinaryFile::Writable(const std::string& path)
{
    const int fd = OpenForWriting(path, -1, nullptr, O_WRONLY | kOpenFlags, 0);
    if (fd >= 0) {
        struct stat st {};
        const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        close(fd);
        return regular;
    }
    // No descriptor left says nothing of the file; asking the file itself needs none.
    if (errno == EMFILE || errno == ENFILE) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            return S_ISREG(st.st_mode) && access(path.c_str(), W_OK) == 0;
    }
    if (errno != ENOENT)
        return false;
    const std::string folder = FolderOf(path);
    return IsFolder(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool BinaryFile::Get(std::span<std::uint8_t> record)
{
    std::memset(record.data(), 0, record.size());
    if (m_fd < 0)
        return m_absent;
    if (const seams::FileFault* fault = seams::detail::FileFaultOf(m_path); fault && fault->read)
        return Fail(fault->read);
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = pread(m_fd, record.data() + done, record.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::memset(record.data(), 0, record.size());
            return Fail(errno);
        }
        if (n == 0)
            break;  // the end of the file: the rest stays zero
        done += std::size_t(n);
    }
    return true;
}

bool BinaryFile::Put(std::span<const std::uint8_t> record)
{
    if (m_readOnly)
        return Fail(m_readOnlyError);
    if (m_fd < 0 && !m_absent)
        return false;  // the problem is known since the open
    return PutByReplacing(record);
}

// The new content goes to a file of its own beside the old one and is renamed over it
// once complete and on the disk, so a full disk or a crash midway leaves the old file
// as it was, and a first save leaves either no file or a whole one.
bool BinaryFile::PutByReplacing(std::span<const std::uint8_t> record)
{
    if (m_folder < 0)
        return m_fd >= 0 ? PutInPlace(record) : Fail(EBADF);
    RemoveStaleTemporaries(m_folder, m_name);
    if (m_fd >= 0 && TailTooLongToCopy(m_fd, record.size()))
        return PutInPlace(record);
    std::string temporary;
    const int fd = MakeTemporary(m_folder, m_name, temporary);
    if (fd < 0) {
        const int error = errno;
        return m_fd >= 0 && InPlaceStillWorks(error) ? PutInPlace(record) : Fail(error);
    }
    struct stat st {};
    if (m_fd >= 0 && fstat(m_fd, &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
        [[maybe_unused]] int ignored = fchown(fd, st.st_uid, st.st_gid);
    }
    const bool written = WriteAll(fd, record.data(), record.size(), 0) &&
                         (m_fd < 0 || CopyTail(m_fd, fd, off_t(record.size()))) && Sync(fd, temporary);
    if (!written || !Rename(m_folder, temporary, m_name)) {
        const int error = errno;
        unlinkat(m_folder, temporary.c_str(), 0);
        close(fd);
        return m_fd >= 0 && InPlaceStillWorks(error) ? PutInPlace(record) : Fail(error);
    }
    Sync(m_folder, ".");
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    m_absent = false;
    return true;
}

// Without room or a descriptor for a new file, without a folder to write in, or with a
// tail too long to copy, the record is changed where it stands: one small write inside
// the file's first block.
bool BinaryFile::PutInPlace(std::span<const std::uint8_t> record)
{
    if (!WriteAll(m_fd, record.data(), record.size(), 0) || !Sync(m_fd, m_name))
        return Fail(errno);
    return true;
}

}  // namespace platform
