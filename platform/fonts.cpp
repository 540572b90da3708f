#include "platform/fonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <cmath>
#include <deque>
#include <utility>

namespace platform::fonts {
namespace {

const char* const kGothic = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ ゴシック
const char* const kPGothic =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ Ｐゴシック

QStringList FamiliesFor(const std::string& name)
{
    // The IPA fonts were drawn with the metrics of the fonts they stand in for.
    if (name == kGothic)
        return {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "VL Gothic", "DejaVu Sans Mono", "Monospace"};
    if (name == kPGothic)
        return {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "DejaVu Sans", "Sans Serif"};
    if (name == "Wingdings")
        return {"DejaVu Sans", "Noto Sans Symbols", "Symbola", "Sans Serif"};
    return {QString::fromStdString(name)};
}

}  // namespace

int PixelSizeForPoints(float points)
{
    return int(std::lround(double(points) * 96.0 / 72.0));
}

const Resolved& Resolve(const Key& key)
{
    // A face uses three or four fonts; a short list beats a hash here.
    static std::deque<std::pair<Key, Resolved>> cache;
    for (const auto& entry : cache)
        if (entry.first == key)
            return entry.second;
    QFont font;
    font.setFamilies(FamiliesFor(key.name));
    font.setPixelSize(std::max(1, key.pixelSize));
    font.setBold(key.bold);
    font.setItalic(key.italic);
    font.setKerning(false);
    // Small screen fonts of this kind are drawn without smoothing, crisp on the pixel grid.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    // The windows use a handful of fonts, so nothing is ever evicted (and references stay valid).
    if (key.bold && key.name == kGothic) {
        // A monospaced screen font keeps its cell when emboldened, as the screen fonts it
        // stands in for do; otherwise "D 2000/12/03(Sun)" no longer fits across the face.
        QFont regular = font;
        regular.setBold(false);
        const int widening = QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) -
                             QFontMetrics(regular).horizontalAdvance(QLatin1Char('0'));
        if (widening > 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, -widening);
    }
    const QFontMetricsF exact(font);
    const bool emLines = key.name == kGothic || key.name == kPGothic;
    const int lineHeight = emLines ? key.pixelSize : int(std::lround(exact.ascent() + exact.descent()));
    cache.emplace_back(key, Resolved{font, QFontMetrics(font), lineHeight, int(std::lround(exact.ascent()))});
    return cache.back().second;
}

QString MapText(const Key& key, const std::string& text)
{
    QString mapped = QString::fromStdString(text);
    if (key.name == "Wingdings")
        mapped.replace(QLatin1Char('J'), QChar(0x263A));  // the smiling face
    return mapped;
}

}  // namespace platform::fonts
