// The 29-byte record of the settings file, little-endian, no padding.
#pragma once
#include <array>
#include <cstdint>

namespace tokibako {

struct SettingsRecord {
    std::int16_t windowLeft = 0;   // twips
    std::int16_t windowTop = 0;    // twips
    std::int16_t onTop = 0;        // booleans: true -1, false 0
    std::int16_t time12Hour = 0;
    std::int16_t timeHidden = 0;
    std::int16_t showDate = 0;
    std::int16_t showUptime = 0;
    std::int16_t showBeat = 0;
    std::uint16_t reserved = 0;    // never interpreted; written back as read
    std::int16_t showBackground = 0;
    std::int16_t showCreature = 0;
    std::int16_t showAnalogue = 0;
    std::int16_t initialised = 0;
    std::int16_t showInfoWindow = 0;
    std::uint8_t infoPage = 0;
};

constexpr std::size_t kSettingsRecordSize = 29;
using SettingsBytes = std::array<std::uint8_t, kSettingsRecordSize>;

SettingsBytes EncodeSettings(const SettingsRecord& record);
SettingsRecord DecodeSettings(const SettingsBytes& bytes);

}  // namespace tokibako
