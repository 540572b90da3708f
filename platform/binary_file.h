// A file opened for binary access, reading and writing: created empty when it is
// missing and never truncated. Records are read and written at offset 0.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class BinaryFile {
public:
    enum class Missing {
        Create,             // a missing file is created empty
        Leave,              // a missing file stays missing and reads as empty
        CreateWithFolders,  // the file and any missing folders on its path are created
    };

    // Opens the file; IsOpen() tells whether that worked. Only a regular file opens; one
    // that may be read but not written opens for reading only.
    explicit BinaryFile(std::string path, Missing missing = Missing::Create);
    ~BinaryFile();  // closes it
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Whether anything stands at the path (a link is followed).
    static bool Exists(const std::string& path);
    // Whether the file at the path may be written: an existing one opens for writing; a
    // missing one may be created in its folder, or its folders made where they are missing.
    static bool Writable(const std::string& path, Missing missing = Missing::Create);

    // Fills the record from offset 0; bytes beyond the end of the file read as zero.
    // False (and the record all zero) when the file is not open or cannot be read.
    bool Get(std::span<std::uint8_t> record);

    // Writes the record at offset 0 and leaves the bytes beyond it as they were. The
    // file holds either the old record or the new one, never part of the new one.
    // Temporary files that an earlier write left beside it are removed.
    bool Put(std::span<const std::uint8_t> record);

private:
    bool PutByReplacing(std::span<const std::uint8_t> record);
    bool PutInPlace(std::span<const std::uint8_t> record);

    std::string m_path;
    int m_fd = -1;
    bool m_readOnly = false;  // readable but not writable: read, never written
};

}  // namespace platform
