#include "platform/draw/fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>
#include <deque>
#include <utility>

namespace platform::fonts {
namespace {

const char* const kGothic = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ ゴシック
const char* const kPGothic =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ Ｐゴシック

// The Japanese families, best first. Bold readouts at 12 pixels are drawn without
// smoothing, so they need a face with a real bold weight: IPAGothic made bold by the
// rasteriser fills in the counters of 0, 6, 8, 9 and @ and smears W and M. Noto Sans Mono
// CJK Bold keeps them open in the same 6-pixel cell. Regular text keeps IPAGothic, drawn
// with the metrics of the fonts these stand in for.
QStringList FamiliesFor(const std::string& name, bool bold)
{
    if (name == kGothic)
        return bold ? QStringList{"Noto Sans Mono CJK JP", "IPAGothic", "IPAexGothic", "VL Gothic",
                                  "DejaVu Sans Mono", "Monospace"}
                    : QStringList{"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "VL Gothic",
                                  "DejaVu Sans Mono", "Monospace"};
    // The proportional font draws the 16-point titles (21 pixels), where IPAPGothic made bold stays
    // open and whose widths were laid out with it, and @kei's 8-point caption, whose digits read
    // more clearly in it than in a real bold weight at 11 pixels.
    if (name == kPGothic)
        return {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "DejaVu Sans", "Sans Serif"};
    if (name == "Wingdings")
        return {"DejaVu Sans", "Noto Sans Symbols", "Symbola", "Sans Serif"};
    return {QString::fromStdString(name)};
}

// The ascent of the font's em box (the OS/2 table's typographic ascender): the screen fonts
// stood in for are one em high per line with the baseline there, and the IPA and Noto CJK
// fonts agree on it, though their line ascents differ by three pixels at 12 pixels.
std::optional<double> EmAscent(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    if (os2.size() < 70 || head.size() < 20)
        return std::nullopt;
    auto u16 = [](const QByteArray& t, int at) { return (std::uint8_t(t[at]) << 8) | std::uint8_t(t[at + 1]); };
    const int unitsPerEm = u16(head, 18);
    const int typoAscender = std::int16_t(u16(os2, 68));
    if (unitsPerEm <= 0 || typoAscender <= 0)
        return std::nullopt;
    return double(typoAscender) / unitsPerEm * raw.pixelSize();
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
    font.setFamilies(FamiliesFor(key.name, key.bold));
    font.setPixelSize(std::max(1, key.pixelSize));
    font.setBold(key.bold);
    font.setItalic(key.italic);
    font.setKerning(false);
    // Small screen fonts of this kind are drawn without smoothing, crisp on the pixel grid.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    // The windows use a handful of fonts, so nothing is ever evicted (and references stay valid).
    // A monospaced screen font keeps its cell when emboldened, as the screen fonts it
    // stands in for do; otherwise "D 2000/12/03(Sun)" no longer fits across the face. A
    // real bold face of these monospaced families keeps it by design; only a face that the
    // rasteriser emboldens (it keeps its regular style's name) is measured against its
    // regular weight, which would otherwise be loaded, megabytes of file, for one digit.
    if (key.bold && key.name == kGothic &&
        !QFontInfo(font).styleName().contains(QLatin1String("Bold"), Qt::CaseInsensitive)) {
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
    const double ascent = emLines ? EmAscent(font).value_or(exact.ascent()) : exact.ascent();
    cache.emplace_back(key, Resolved{font, QFontMetrics(font), lineHeight, int(std::lround(ascent))});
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
