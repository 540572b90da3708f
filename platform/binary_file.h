// A file opened for binary access, reading and writing: created empty when it is
// missing and never truncated. Records are read and written at offset 0.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class BinaryFile {
public:
    // Opens the file; IsOpen() tells whether that worked. Only a regular file opens; one
    // that may be read but not written opens for reading only.
    explicit BinaryFile(std::string path);
    ~BinaryFile();  // closes it
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Fills the record from offset 0; bytes beyond the end of the file read as zero.
    // False (and the record all zero) when the file is not open or cannot be read.
    bool Get(std::span<std::uint8_t> record);

    // Writes the record at offset 0 and leaves the bytes beyond it as they were. The
    // file holds either the old record or the new one, never part of the new one.
    bool Put(std::span<const std::uint8_t> record);

private:
    bool PutByReplacing(std::span<const std::uint8_t> record);
    bool PutInPlace(std::span<const std::uint8_t> record);

    std::string m_path;
    int m_fd = -1;
    bool m_readOnly = false;  // readable but not writable: read, never written
};

}  // namespace platform
