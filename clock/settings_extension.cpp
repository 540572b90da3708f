// The position extension field by field at its fixed offsets, little-endian.
#include "clock/settings_extension.h"

#include <algorithm>
#include <limits>

#include "platform/little_endian.h"

namespace tokibako {
namespace {

using platform::GetU32;
using platform::PutU32;

// Packs a window position into a tagged 16-byte block and unpacks it, and joins that block to the
// settings record or splits the two again. Decoding gives a position only when both tag and CRC
// match. The comparisons with the record rest on one clamp to 16 bits, so they share the same idea
// of nearest. The functions keep no state between calls.
constexpr std::array<std::uint8_t, 4> kTag = {'T', 'K', 'P', '1'};
constexpr std::size_t kChecked = 12;  // the bytes the check covers

// CRC-32 (the polynomial of zip and PNG, reflected): any one changed byte, and any burst
// of changes up to 32 bits long, changes it.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // The bracket 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so
        // the polynomial goes in only for a one bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

PositionExtensionBytes EncodePositionExtension(const PositionExtension& extension)
{
    PositionExtensionBytes bytes{};
    std::copy(kTag.begin(), kTag.end(), bytes.begin());             // 0
    PutU32(bytes, 4, std::uint32_t(extension.windowLeft));          // 4
    PutU32(bytes, 8, std::uint32_t(extension.windowTop));           // 8
    // Comes last because it reads the tag and both fields back from the same array.
    PutU32(bytes, kChecked, Crc32(bytes.data(), kChecked));         // 12
    return bytes;
}

std::optional<PositionExtension> DecodePositionExtension(const PositionExtensionBytes& bytes)
{
    // The tag is compared first, so a block of zeros is refused before any CRC is computed.
    if (!std::equal(kTag.begin(), kTag.end(), bytes.begin()) || GetU32(bytes, kChecked) != Crc32(bytes.data(), kChecked))
        return std::nullopt;
    PositionExtension extension;
    extension.windowLeft = std::int32_t(GetU32(bytes, 4));
    extension.windowTop = std::int32_t(GetU32(bytes, 8));
    return extension;
}

// Clamps rather than wraps: 40000 gives 32767, where a plain cast would give -25536.
std::int16_t SixteenBitTwips(std::int32_t twips)
{
    return std::int16_t(std::clamp<std::int32_t>(twips, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max()));
}

// Beyond the 16-bit range many positions agree with one record: 40000 and 50000 both match 32767.
bool Agrees(const PositionExtension& extension, const SettingsRecord& record)
{
    return SixteenBitTwips(extension.windowLeft) == record.windowLeft &&
           SixteenBitTwips(extension.windowTop) == record.windowTop;
}

// The clamped value is compared with the full one: 32767 fits, 32768 does not.
bool FitsTheRecord(const PositionExtension& position)
{
    return SixteenBitTwips(position.windowLeft) == position.windowLeft &&
           SixteenBitTwips(position.windowTop) == position.windowTop;
}

SettingsFileBytes Join(const SettingsBytes& record, const PositionExtensionBytes& extension)
{
    SettingsFileBytes file{};
    std::copy(record.begin(), record.end(), file.begin());
    std::copy(extension.begin(), extension.end(), file.begin() + kSettingsRecordSize);
    return file;
}

SettingsBytes RecordOf(const SettingsFileBytes& file)
{
    SettingsBytes record{};
    std::copy_n(file.begin(), kSettingsRecordSize, record.begin());
    return record;
}

PositionExtensionBytes ExtensionOf(const SettingsFileBytes& file)
{
    PositionExtensionBytes extension{};
    std::copy_n(file.begin() + kSettingsRecordSize, kPositionExtensionSize, extension.begin());
    return extension;
}

}  // namespace tokibako
