/*
 * Gives each distinct set of font attributes a small integer and keeps under it what is worked out
 * later: the resolved font, the raw font and the advance of each character met. The integer is an
 * index into a list that only grows, so it stays valid until the program ends. Intern comes first;
 * the other functions take its result and fill in their part of the entry on first use.
 */
#include "platform/draw/font_ids.h"

#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::fonts {
namespace {

struct Entry {
    Key key;
    // Points into the cache of Resolve, a deque that only grows, so the address stays good.
    const Resolved* resolved = nullptr;
    QRawFont raw;
    bool rawMade = false;
    // Advances in pixels by character code. Intern fills it with -1 for not yet measured, since 0
    // would pass for a known advance.
    std::array<int, 128> ascii;
    std::unordered_map<char32_t, int> others;
};

// A program uses a handful of fonts and never lets one go, so entries stay where they are.
std::vector<std::unique_ptr<Entry>>& Entries()
{
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}

// The id must come from Intern: it is used as an index unchecked.
Entry& EntryOf(Id id) { return *Entries()[std::size_t(id)]; }

}  // namespace

Id Intern(const std::string& name, int pixelSize, bool bold, bool italic)
{
    auto& entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Key& k = entries[i]->key;
        // The name comes last, so strings are compared only when the cheap fields agree.
        if (k.pixelSize == pixelSize && k.bold == bold && k.italic == italic && k.name == name)
            return Id(i);
    }
    Entry& added = *entries.emplace_back(std::make_unique<Entry>());
    added.key = Key{name, pixelSize, bold, italic};
    added.ascii.fill(-1);
    return Id(entries.size() - 1);
}

const Key& KeyOf(Id id) { return EntryOf(id).key; }

const Resolved& ResolveId(Id id)
{
    Entry& e = EntryOf(id);
    if (!e.resolved)
        e.resolved = &Resolve(e.key);
    return *e.resolved;
}

const QRawFont& RawFontOf(Id id)
{
    Entry& e = EntryOf(id);
    // A flag of its own, because an invalid raw font is a result too and would otherwise be made
    // again at each call.
    if (!e.rawMade) {
        e.raw = QRawFont::fromFont(ResolveId(id).font);
        e.rawMade = true;
    }
    return e.raw;
}

int AdvanceOf(Id id, char32_t c)
{
    Entry& e = EntryOf(id);
    if (c < 128 && e.ascii[c] >= 0)
        return e.ascii[c];
    int* known = nullptr;
    if (c < 128) {
        known = &e.ascii[c];
    } else {
        const auto found = e.others.find(c);
        if (found != e.others.end())
            return found->second;
    }
    if (known && *known >= 0)
        return *known;
    const std::string utf8 = QString::fromUcs4(&c, 1).toStdString();
    // From the font's own advance, as the glyphs are placed when drawn; the toolkit's
    // layout, which shapes the text, only for a character the font lacks.
    const QString text = MapText(e.key, utf8);
    const QFont& font = ResolveId(id).font;
    const QRawFont& raw = RawFontOf(id);
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(text) : QList<quint32>();
    int advance = 0;
    if (glyphs.size() == 1 && glyphs[0] != 0) {
        const qreal spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
        // Spacing is added before rounding: an advance of 7 with a spacing of -1 gives 6.
        advance = int(std::lround(raw.advancesForGlyphIndexes(glyphs).value(0).x() + spacing));
    } else {
        advance = ResolveId(id).metrics.horizontalAdvance(text);
    }
    if (known)
        *known = advance;
    else
        e.others.emplace(c, advance);
    return advance;
}

}  // namespace platform::fonts
