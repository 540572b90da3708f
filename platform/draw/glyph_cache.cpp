#include "platform/draw/glyph_cache_impl.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/draw/fonts.h"

namespace platform::glyphs {
namespace {

// What a font knows of its characters and glyphs. A program uses a handful of fonts and a
// few dozen characters, so nothing is ever let go.
// The characters of plain ASCII, which every line of the faces is made of, are found in a
// table; the others by a search.
struct FontGlyphs {
    std::array<const Character*, 128> ascii{};
    std::unordered_map<char32_t, Character> characters;
    std::unordered_map<std::uint64_t, Ink> inks;  // by glyph and fraction of a pixel
};

FontGlyphs& GlyphsOf(fonts::Id font)
{
    static std::vector<std::unique_ptr<FontGlyphs>> all;
    const auto at = std::size_t(font);
    if (at < all.size())
        return *all[at];
    while (all.size() <= at)
        all.push_back(std::make_unique<FontGlyphs>());
    return *all[at];
}

Character LookUp(fonts::Id font, char32_t c)
{
    const QRawFont& raw = fonts::RawFontOf(font);
    const QFont& qfont = fonts::ResolveId(font).font;
    const bool absoluteSpacing = qfont.letterSpacingType() == QFont::AbsoluteSpacing;
    if (!raw.isValid() || (!absoluteSpacing && qfont.letterSpacing() != 0 && qfont.letterSpacing() != 100))
        return {};
    const QString text = fonts::MapText(fonts::KeyOf(font), QString::fromUcs4(&c, 1).toStdString());
    if (text.size() != 1)
        return {};
    const QChar ch = text[0];
    if (ch.isSurrogate() || ch.isMark() || ch.direction() == QChar::DirR || ch.direction() == QChar::DirAL)
        return {};
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != 1 || glyphs[0] == 0)
        return {};
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    Character found;
    found.glyph = glyphs[0];
    found.advance = advances.value(0).x() + (absoluteSpacing ? qfont.letterSpacing() : 0);
    found.plain = true;
    return found;
}

// The glyph drawn by the toolkit on a sheet of its own, black on white, as it would draw
// it on a surface's image of the same kind.
Ink Draw(fonts::Id font, quint32 glyph, int sixtyFourths)
{
    const int size = std::max(8, fonts::KeyOf(font).pixelSize);
    const int margin = 2 * size;
    static QImage sheet;
    if (sheet.width() < 4 * size)
        sheet = QImage(4 * size, 4 * size, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.setPen(Qt::black);
        QGlyphRun run;
        run.setRawFont(fonts::RawFontOf(font));
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(0, 0)});
        painter.drawGlyphRun(QPointF(margin + sixtyFourths / 64.0, margin), run);
    }
    Ink ink;
    const int extent = 4 * size;
    int x0 = extent, y0 = extent, x1 = -1, y1 = -1;
    for (int y = 0; y < extent; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = 0; x < extent; ++x) {
            const QRgb p = row[x] & 0xFFFFFF;
            if (p == 0xFFFFFF)
                continue;
            if (p != 0)
                ink.plain = false;  // drawn partly: smoothed
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0)
        return ink;  // a blank
    ink.left = x0 - margin;
    ink.top = y0 - margin;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    ink.pixels.resize(std::size_t(ink.width) * std::size_t(ink.height));
    for (int y = 0; y < ink.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y0 + y));
        for (int x = 0; x < ink.width; ++x)
            ink.pixels[std::size_t(y) * std::size_t(ink.width) + std::size_t(x)] = (row[x0 + x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return ink;
}

}  // namespace

const Character& CharacterOf(fonts::Id font, char32_t c)
{
    FontGlyphs& known = GlyphsOf(font);
    if (c < known.ascii.size() && known.ascii[c])
        return *known.ascii[c];
    auto& characters = known.characters;
    auto found = characters.find(c);
    if (found == characters.end())
        found = characters.emplace(c, LookUp(font, c)).first;
    if (c < known.ascii.size())
        known.ascii[c] = &found->second;
    return found->second;
}

const Ink& InkOf(fonts::Id font, quint32 glyph, int sixtyFourths)
{
    auto& inks = GlyphsOf(font).inks;
    const std::uint64_t key = std::uint64_t(glyph) << 8 | std::uint64_t(sixtyFourths & 63);
    if (const auto found = inks.find(key); found != inks.end())
        return found->second;
    return inks.emplace(key, Draw(font, glyph, sixtyFourths)).first->second;
}

}  // namespace platform::glyphs
