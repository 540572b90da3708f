#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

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

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

BinaryFile::BinaryFile(std::string path) : m_path(std::move(path))
{
    // Non-blocking, so that a pipe or device of that name cannot hang the open; only a
    // regular file is kept.
    m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (m_fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A file the user made read-only (or one on a read-only disk) is still read, so
        // the settings in it apply; it is only never written.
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

bool BinaryFile::Get(std::span<std::uint8_t> record)
{
    std::memset(record.data(), 0, record.size());
    if (m_fd < 0)
        return false;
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
