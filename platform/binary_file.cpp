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

#include "platform/seams.h"

namespace platform {
namespace {

// Opens for writing, or fails as the disk under a test is told to.
int OpenForWriting(const std::string& path, int flags, mode_t mode)
{
    if (const seams::FileFault* fault = seams::detail::FileFaultOf(path); fault && fault->openForWriting) {
        errno = fault->openForWriting;
        return -1;
    }
    return open(path.c_str(), flags, mode);
}

// The errors of an open for writing after which the file may still be read: a file made
// read-only or immutable, a read-only disk, a program file that runs.
bool MayStillRead(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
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

// Makes the folder and those above it that are missing, for this user alone.
void MakeFolders(const std::string& folder)
{
    if (folder.empty() || IsFolder(folder))
        return;
    const std::string parent = FolderOf(folder);
    if (parent != folder)
        MakeFolders(parent);
    mkdir(folder.c_str(), 0700);
}

// The nearest folder on the path that exists.
std::string ExistingFolderAbove(std::string folder)
{
    while (!IsFolder(folder)) {
        const std::string parent = FolderOf(folder);
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

// A write killed between making its temporary file and renaming it leaves that file
// behind: "tokib.dat." and six letters or digits, as mkostemp names them, and ours.
void RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool ours = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            const char c = name[i];
            ours = ours && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        struct stat st {};
        if (ours && fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirFd, name.c_str(), 0);
    }
    closedir(dir);
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

BinaryFile::BinaryFile(std::string path, Missing missing) : m_path(std::move(path))
{
    if (missing == Missing::CreateWithFolders)
        MakeFolders(FolderOf(m_path));
    // Non-blocking, so that a pipe or device of that name cannot hang the open; only a
    // regular file is kept.
    const int create = missing == Missing::Leave ? 0 : O_CREAT;
    m_fd = OpenForWriting(m_path, O_RDWR | create | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (m_fd < 0 && MayStillRead(errno)) {
        // A file the user made read-only or immutable (or one on a read-only disk) is
        // still read, so the settings in it apply; it is only never written.
        m_fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        m_readOnly = true;
    }
    if (m_fd < 0)
        return;
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(m_fd);
        m_fd = -1;
    }
}

BinaryFile::~BinaryFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool BinaryFile::Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool BinaryFile::Writable(const std::string& path, Missing missing)
{
    const int fd = OpenForWriting(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd >= 0) {
        struct stat st {};
        const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        close(fd);
        return regular;
    }
    if (errno != ENOENT)
        return false;
    const std::string folder = missing == Missing::CreateWithFolders ? ExistingFolderAbove(FolderOf(path))
                                                                     : FolderOf(path);
    return IsFolder(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool BinaryFile::Get(std::span<std::uint8_t> record)
{
    std::memset(record.data(), 0, record.size());
    if (m_fd < 0)
        return false;
    if (const seams::FileFault* fault = seams::detail::FileFaultOf(m_path); fault && fault->read) {
        errno = fault->read;
        return false;
    }
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = pread(m_fd, record.data() + done, record.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::memset(record.data(), 0, record.size());
            return false;
        }
        if (n == 0)
            break;  // the end of the file: the rest stays zero
        done += std::size_t(n);
    }
    return true;
}

bool BinaryFile::Put(std::span<const std::uint8_t> record)
{
    if (m_fd < 0 || m_readOnly)
        return false;
    return PutByReplacing(record);
}

// The new content goes to a file of its own beside the old one and is renamed over it
// once complete, so a full disk or a crash midway leaves the old file as it was.
bool BinaryFile::PutByReplacing(std::span<const std::uint8_t> record)
{
    const std::string target = TargetOf(m_path);
    RemoveStaleTemporaries(target);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        // A folder we may not write in still lets us change the file itself.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return PutInPlace(record);
        return false;
    }
    struct stat st {};
    if (fstat(m_fd, &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
        [[maybe_unused]] int ignored = fchown(fd, st.st_uid, st.st_gid);
    }
    const bool written = WriteAll(fd, record.data(), record.size(), 0) &&
                         CopyTail(m_fd, fd, off_t(record.size())) && fsync(fd) == 0;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        close(fd);
        return false;
    }
    SyncFolder(FolderOf(target));
    close(m_fd);
    m_fd = fd;
    return true;
}

// Without a folder to write in, the record is changed where it stands: one small write
// inside the file's first block.
bool BinaryFile::PutInPlace(std::span<const std::uint8_t> record)
{
    return WriteAll(m_fd, record.data(), record.size(), 0) && fsync(m_fd) == 0;
}

}  // namespace platform
