// A file opened for binary access, reading and writing: created empty when it is
// missing and never truncated. Records are read and written at offset 0.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class OwnFolder;

class BinaryFile {
public:
    enum class Missing {
        Create,  // a missing file is created empty
        Leave,   // a missing file stays missing and reads as empty
    };

    // Opens the file at a path (a link is followed); IsOpen() tells whether that worked.
    // Only a regular file opens; one that may be read but not written opens for reading only.
    explicit BinaryFile(std::string path, Missing missing = Missing::Create);
    // Opens the file `name` in a folder of the user's own, which must stay open while
    // the file is used. It is never a symbolic link, and only the user's own regular
    // file that nobody else may write is used. Opening never makes it: a missing file
    // reads as empty, and Put makes it whole.
    BinaryFile(const OwnFolder& folder, const std::string& name);
    ~BinaryFile();  // closes it
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the file could not be opened, read or written, naming it; empty when nothing failed.
    const std::string& Problem() const { return m_problem; }

    // Whether anything stands at the path (a link is followed).
    static bool Exists(const std::string& path);
    // Whether the file at the path may be written: an existing one opens for writing; a
    // missing one may be created in its folder.
    static bool Writable(const std::string& path);

    // Fills the record from offset 0; bytes beyond the end of the file read as zero.
    // False (and the record all zero) when the file is not open or cannot be read; a
    // missing file reads as empty.
    bool Get(std::span<std::uint8_t> record);

    // Writes the record at offset 0 and leaves the bytes beyond it as they were. The
    // file holds either the old record or the new one, never part of the new one, and a
    // file made by the write appears only whole. A file whose bytes beyond the record are
    // too many to copy at once (more than 64 KiB) is written where it stands. Temporary
    // files that an earlier write left beside it are removed.
    bool Put(std::span<const std::uint8_t> record);

private:
    bool PutByReplacing(std::span<const std::uint8_t> record);
    bool PutInPlace(std::span<const std::uint8_t> record);
    bool Fail(int error);
    void Refuse(std::string why);

    std::string m_path;     // the whole path, for what is said of the file
    std::string m_name;     // its name in its folder
    int m_folder = -1;      // the folder it is replaced in, or -1
    bool m_ownsFolder = false;
    int m_fd = -1;
    bool m_readOnly = false;  // readable but not writable: read, never written
    int m_readOnlyError = 0;  // why it may not be written
    bool m_absent = false;
    std::string m_problem;
};

}  // namespace platform
