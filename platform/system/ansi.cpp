#include "platform/ansi.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t Utf8Length(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF8 ? 4 : 1;
}

// The length of the CP932 character that starts with this byte.
std::size_t Cp932Length(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

// Converts with iconv, putting "?" in place of what the target cannot hold, the way the
// desktop's own conversion puts in its default character.
std::string Convert(const char* to, const char* from, std::string_view text,
                    std::size_t (*skipLength)(unsigned char))
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::string(text);
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &outAt, &outLeft);
        out.append(buffer, std::size_t(outAt - buffer));
        if (done != std::size_t(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: an unconvertible or cut-off character.
        const std::size_t skip = std::min(inLeft, skipLength(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string TextToAnsi(std::string_view text)
{
    return Convert("CP932", "UTF-8", text, Utf8Length);
}

std::string AnsiToText(std::string_view bytes)
{
    return Convert("UTF-8", "CP932", bytes, Cp932Length);
}

}  // namespace platform
