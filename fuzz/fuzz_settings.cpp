// Arbitrary bytes as the settings file: the record's decoder, the binary file under it
// and the clock window's start and exit over it. Any broken promise aborts, so that the
// fuzzer (or the seeded loop without one) reports the input.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "clock/settings_extension.h"
#include "clock/settings_record.h"
#include "info/form2.h"
#include "platform/binary_file.h"
#include "platform/screens.h"
#include "platform/seams/seams.h"

namespace {

namespace fs = std::filesystem;
namespace seams = platform::seams;
using Bytes = std::vector<std::uint8_t>;
using tokibako::Form1;

[[noreturn]] void Broken(const char* promise)
{
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

// Stands in for assert, which a build with NDEBUG would drop: these checks hold in any build, and
// the first one that fails ends the run.
void Expect(bool holds, const char* promise)
{
    if (!holds)
        Broken(promise);
}

// Set once by Setup; SettingsFile is a bare file name until then, so Setup has to run before the
// first input.
fs::path g_folder;

fs::path SettingsFile() { return g_folder / "tokib.dat"; }

// Truncating makes the file exactly the input, down to an empty file for an empty input. The
// stream closes on return, so whoever opens the file next sees all the bytes.
void WriteFile(const Bytes& bytes)
{
    std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile()
{
    std::ifstream in(SettingsFile(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tokibako::PositionExtensionBytes Extension(const Bytes& file)
{
    tokibako::PositionExtensionBytes bytes{};
    std::copy_n(file.begin() + 29, bytes.size(), bytes.begin());
    return bytes;
}

// Low byte first: FF FF gives -1 and 01 00 gives 1. The caller makes sure that at + 1 is inside
// the vector.
std::int16_t Word(const Bytes& b, std::size_t at) { return std::int16_t(b[at] | b[at + 1] << 8); }

void Setup()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The toolkit keeps referring to argc and argv for as long as it lives, so they are static and
    // outlast this call.
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    seams::StartToolkit(argc, argv);
    std::random_device random;
    g_folder = fs::temp_directory_path() / ("tokibako-fuzz-" + std::to_string(random()));
    fs::create_directories(g_folder / "home");
    // The per-user settings of these runs stay in a folder of their own.
    setenv("HOME", (g_folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_folder / "home" / "config").c_str(), 1);
    seams::SetProgramFolder(g_folder.string());
    seams::SetPrevInstance(false);
    // With this on, End throws EndCalled instead of leaving the process; without it the first exit
    // in StartAndExit would finish the whole run.
    seams::CaptureEnd(true);
    seams::CaptureMessageBoxes(true);
    seams::CapturePopupMenus(true);
    seams::RecordWindowPos(true);
    seams::SetScreens(std::vector<seams::ScreenRect>{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}});
}

// The record decodes and encodes back to the very bytes.
void RoundTrip(const Bytes& input)
{
    // Zeroed first, so a short input is padded and a long one cut; the comparison is with these
    // bytes, not with the input.
    tokibako::SettingsBytes bytes{};
    std::copy_n(input.begin(), std::min(input.size(), bytes.size()), bytes.begin());
    Expect(tokibako::EncodeSettings(tokibako::DecodeSettings(bytes)) == bytes, "the record round-trips");
}

// The file gives its first 29 bytes and zeros beyond its end.
void FileReads(const Bytes& input)
{
    WriteFile(input);
    tokibako::SettingsBytes expected{}, got{};
    std::copy_n(input.begin(), std::min(input.size(), expected.size()), expected.begin());
    platform::BinaryFile file(SettingsFile().string());
    Expect(file.Get(got), "the file reads");
    Expect(got == expected, "the file reads its first bytes");
}

// A start and a regular exit over the file.
void StartAndExit(const Bytes& input)
{
    WriteFile(input);
    seams::WindowPosCalls().clear();
    Form1* form = new Form1;
    form->Form_Load();
    const platform::ScreenArea at =
        platform::Occupied(form->Left(), form->Top(), form->Width(), form->Height());
    bool shown = false;
    for (const platform::ScreenArea& s : platform::Screens())
        shown = shown || (at.left < s.left + s.width && s.left < at.left + at.width && at.top < s.top + s.height &&
                          s.top < at.top + at.height);
    Expect(shown, "the clock window stands on a screen");
    if (form->Form2Loaded()) {
        const int page = form->form2().HScroll1.Value();
        Expect(page >= 0 && page <= 3, "the page is one of the four");
    }
    try {
        form->Form_Unload();
        Broken("the exit ends the program");
    } catch (const seams::EndCalled&) {
    }
    form->RemoveTrayIcon();
    delete form;

    const Bytes saved = ReadFile();
    // The bytes beyond the record stay, but for an extension of the program's own, which
    // is written again to agree with the record. Every window stands within the record's
    // reach on these screens, so no extension is added.
    const bool extended = input.size() >= tokibako::kSettingsFileSize &&
                          tokibako::DecodePositionExtension(Extension(input)).has_value();
    const std::size_t kept = extended ? tokibako::kSettingsFileSize : 29;
    Expect(saved.size() == std::max(input.size(), kept), "the file keeps its length");
    Expect(std::equal(saved.begin() + std::ptrdiff_t(kept), saved.end(),
                      input.begin() + std::ptrdiff_t(std::min(input.size(), kept))),
           "the bytes beyond the record stay");
    if (extended) {
        tokibako::SettingsBytes record{};
        std::copy_n(saved.begin(), record.size(), record.begin());
        const auto extension = tokibako::DecodePositionExtension(Extension(saved));
        Expect(extension && tokibako::Agrees(*extension, tokibako::DecodeSettings(record)),
               "the extension agrees with the record");
    }
    for (std::size_t at : {4u, 6u, 8u, 10u, 12u, 14u, 18u, 20u, 22u, 26u})
        Expect(Word(saved, at) == 0 || Word(saved, at) == -1, "a switch is saved as -1 or 0");
    Expect(Word(saved, 24) != 0, "the saved record is marked as saved");
    const std::uint16_t reserved = input.size() >= 18 ? std::uint16_t(input[16] | input[17] << 8)
                                   : input.size() == 17 ? input[16] : 0;
    Expect(std::uint16_t(Word(saved, 16)) == reserved, "the reserved word goes back as read");
    Expect(saved[28] <= 3, "the page saved is one of the four");
}

void OneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    RoundTrip(input);
    FileReads(input);
    StartAndExit(input);
}

}  // namespace

#ifdef TOKIBAKO_SEEDED_LOOP
// Without libFuzzer: inputs from a fixed seed, lengths up to 64, with the values that
// matter to the record (0, -1, the 16-bit limits) more often than their share.
int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::atol(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1u;
    Setup();
    std::mt19937 random(seed);
    const std::uint8_t special[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x03, 0x04};
    Bytes input;
    for (long run = 0; run < runs; ++run) {
        input.resize(random() % 65);
        for (std::uint8_t& b : input)
            b = random() % 2 ? special[random() % sizeof special] : std::uint8_t(random());
        // A quarter of the files long enough carry a well-formed extension, agreeing or not.
        if (input.size() >= tokibako::kSettingsFileSize && random() % 4 == 0) {
            const tokibako::PositionExtension position{std::int32_t(random()), std::int32_t(random())};
            const tokibako::PositionExtensionBytes e = tokibako::EncodePositionExtension(position);
            std::copy(e.begin(), e.end(), input.begin() + 29);
            if (random() % 2)
                for (int i = 0; i < 2; ++i) {
                    const std::int16_t word = tokibako::SixteenBitTwips(i ? position.windowTop : position.windowLeft);
                    input[std::size_t(2 * i)] = std::uint8_t(word & 0xFF);
                    input[std::size_t(2 * i + 1)] = std::uint8_t(std::uint16_t(word) >> 8);
                }
        }
        OneInput(input.data(), input.size());
    }
    std::printf("%ld inputs from seed %u: no promise broken\n", runs, seed);
    fs::remove_all(g_folder);
    return 0;
}
#else
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OneInput(data, size);
    return 0;
}
#endif
