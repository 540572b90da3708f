// Internal: the toolkit's fonts for the font names the windows ask for.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <string>

namespace platform::fonts {

struct Key {
    std::string name;
    int pixelSize = 12;
    bool bold = false;
    bool italic = false;
    bool operator==(const Key&) const = default;
};

// Point sizes are taken at 96 dots per inch, whatever the X server reports.
int PixelSizeForPoints(float points);

// The resolved font and its metrics, cached: faces are built ten times a second.
struct Resolved {
    QFont font;
    QFontMetrics metrics;
    // The Japanese screen fonts these stand in for are exactly one em high per line; the
    // IPA fonts' larger descent would make 7 lines of the info window overrun its scroll bar.
    int lineHeight;
    int ascent;
};
const Resolved& Resolve(const Key& key);

// The text as the font shows it: a symbol font's characters become the shapes it draws.
QString MapText(const Key& key, const std::string& text);

}  // namespace platform::fonts
