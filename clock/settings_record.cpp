// The settings record field by field at its fixed offsets, little-endian.
#include "clock/settings_record.h"

#include "platform/little_endian.h"

namespace tokibako {
namespace {

// Converts the settings record to its 29 bytes and back by moving a cursor over the array,
// starting at offset 0. The order and width of the calls alone decide each field's offset, so
// EncodeSettings and DecodeSettings must list the fields alike. Fourteen 16-bit fields and one
// byte fill the array: 14 * 2 + 1 = 29.
class Writer {
public:
    explicit Writer(SettingsBytes& bytes) : m_bytes(bytes) {}
    void U8(std::uint8_t value) { m_bytes[m_at++] = value; }
    void U16(std::uint16_t value)
    {
        platform::PutU16(m_bytes, m_at, value);
        m_at += 2;
    }
    void I16(std::int16_t value) { U16(std::uint16_t(value)); }

private:
    // A reference, so the caller's array is filled directly and must outlive the writer.
    SettingsBytes& m_bytes;
    std::size_t m_at = 0;
};

class Reader {
public:
    explicit Reader(const SettingsBytes& bytes) : m_bytes(bytes) {}
    std::uint8_t U8() { return m_bytes[m_at++]; }
    std::uint16_t U16()
    {
        const std::uint16_t value = platform::GetU16(m_bytes, m_at);
        m_at += 2;
        return value;
    }
    // Undoes the cast in Writer: -1 is stored as FF FF, read as 65535 and turned back into -1.
    std::int16_t I16() { return std::int16_t(U16()); }

private:
    const SettingsBytes& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

SettingsBytes EncodeSettings(const SettingsRecord& r)
{
    SettingsBytes bytes{};
    Writer w(bytes);
    w.I16(r.windowLeft);      // 0
    w.I16(r.windowTop);       // 2
    w.I16(r.onTop);           // 4
    w.I16(r.time12Hour);      // 6
    w.I16(r.timeHidden);      // 8
    w.I16(r.showDate);        // 10
    w.I16(r.showUptime);      // 12
    w.I16(r.showBeat);        // 14
    w.U16(r.reserved);        // 16
    w.I16(r.showBackground);  // 18
    w.I16(r.showCreature);    // 20
    w.I16(r.showAnalogue);    // 22
    w.I16(r.initialised);     // 24
    w.I16(r.showInfoWindow);  // 26
    w.U8(r.infoPage);         // 28
    return bytes;
}

SettingsRecord DecodeSettings(const SettingsBytes& bytes)
{
    SettingsRecord r;
    Reader in(bytes);
    // Each read is a statement of its own, which fixes their order; as arguments of one call they
    // could run in another order.
    r.windowLeft = in.I16();
    r.windowTop = in.I16();
    // Switches are kept as stored, so a 5 stays 5 and encodes to the same bytes again.
    r.onTop = in.I16();
    r.time12Hour = in.I16();
    r.timeHidden = in.I16();
    r.showDate = in.I16();
    r.showUptime = in.I16();
    r.showBeat = in.I16();
    r.reserved = in.U16();
    r.showBackground = in.I16();
    r.showCreature = in.I16();
    r.showAnalogue = in.I16();
    r.initialised = in.I16();
    r.showInfoWindow = in.I16();
    r.infoPage = in.U8();
    return r;
}

}  // namespace tokibako
