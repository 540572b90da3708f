// The window's exact position, kept after the 29-byte record of the settings file. The
// record's 16-bit twips reach 2184 pixels from the screen's corner; today's screens reach
// further. A copy that reads only the record passes over what follows it, so the
// extension is found by a tag and a check, and counts only while the record's own
// position fields still hold the position it holds, as near as they can.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "clock/settings_record.h"

namespace tokibako {

// Offset 0: the tag "TKP1"; 4: windowLeft, 8: windowTop (signed 32-bit twips); 12: the
// CRC-32 of bytes 0 to 11. Little-endian, no padding.
struct PositionExtension {
    std::int32_t windowLeft = 0;  // twips
    std::int32_t windowTop = 0;   // twips
};

constexpr std::size_t kPositionExtensionSize = 16;
using PositionExtensionBytes = std::array<std::uint8_t, kPositionExtensionSize>;

// The record and the extension as the file holds them, one after the other.
constexpr std::size_t kSettingsFileSize = kSettingsRecordSize + kPositionExtensionSize;
using SettingsFileBytes = std::array<std::uint8_t, kSettingsFileSize>;

PositionExtensionBytes EncodePositionExtension(const PositionExtension& extension);
// Nothing where the bytes are not an extension: another tag, a check that fails.
std::optional<PositionExtension> DecodePositionExtension(const PositionExtensionBytes& bytes);

// The nearest a 16-bit field of the record comes to a position.
std::int16_t SixteenBitTwips(std::int32_t twips);
// Whether the record's position fields hold the extension's position as near as they can.
// A copy that reads only the record saves its own position there and leaves the extension
// behind: it then no longer agrees.
bool Agrees(const PositionExtension& extension, const SettingsRecord& record);
// Whether the record's fields hold the position exactly, so that it needs no extension.
bool FitsTheRecord(const PositionExtension& position);

// The record and, after it, the extension.
SettingsFileBytes Join(const SettingsBytes& record, const PositionExtensionBytes& extension);
SettingsBytes RecordOf(const SettingsFileBytes& file);
PositionExtensionBytes ExtensionOf(const SettingsFileBytes& file);

}  // namespace tokibako
