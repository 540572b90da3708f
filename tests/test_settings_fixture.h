// A clock window started and ended as the program does, in a folder of its own that
// stands for the program's folder, with the desktop's dialogs and requests captured.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clock/form1.h"
#include "info/form2.h"
#include "platform/seams/seams.h"

namespace tokibako::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The settings bytes for 16-bit words, little-endian, and an optional page byte.
inline Bytes Words(std::initializer_list<int> words, int page = -1)
{
    Bytes bytes;
    for (int w : words) {
        bytes.push_back(std::uint8_t(unsigned(w) & 0xFF));
        bytes.push_back(std::uint8_t(unsigned(w) >> 8 & 0xFF));
    }
    if (page >= 0)
        bytes.push_back(std::uint8_t(page));
    return bytes;
}

// The lines that say the settings were not saved, among what the toolkit prints.
inline std::vector<std::string> NotSavedLines(const std::string& said)
{
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.find(": the settings are not saved: ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

class ClockWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        folder = fs::temp_directory_path() / ("tokibako-test-" + std::to_string(random()));
        fs::create_directories(folder);
        // The per-user settings go to folders of the test's own, never to the real ones.
        home = fs::temp_directory_path() / ("tokibako-home-" + std::to_string(random()));
        fs::create_directories(home);
        // A home folder as an account has it, whatever the umask: nobody else may write it.
        fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name))
                savedEnvironment.emplace_back(name, value);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        namespace seams = platform::seams;
        seams::SetProgramFolder(folder.string());
        seams::SetPrevInstance(false);
        seams::CaptureEnd(true);
        seams::CaptureMessageBoxes(true);
        seams::CapturePopupMenus(true);
        seams::RecordWindowPos(true);
        seams::SetScreens(std::vector<seams::ScreenRect>{{0, 0, 1920, 1080}});
    }

    void TearDown() override
    {
        namespace seams = platform::seams;
        seams::SetProgramFolder(std::nullopt);
        seams::SetPrevInstance(std::nullopt);
        seams::CaptureEnd(false);
        seams::CaptureMessageBoxes(false);
        seams::CapturePopupMenus(false);
        seams::RecordWindowPos(false);
        seams::SetScreens(std::nullopt);
        seams::SetWorkAreas(std::nullopt);
        seams::SetTickCount({});
        seams::SetRandom({});
        seams::SetFileFaults({});
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : savedEnvironment)
            setenv(name.c_str(), value.c_str(), 1);
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
        fs::remove_all(home, ignored);
    }

    fs::path SettingsFile() const { return folder / "tokib.dat"; }
    // Where the desktop keeps this user's settings.
    fs::path UserSettingsFile() const { return home / "config" / "tokibako" / "tokib.dat"; }

    void WriteSettings(const Bytes& bytes) const { WriteFile(SettingsFile(), bytes); }
    Bytes ReadSettings() const { return ReadFile(SettingsFile()); }

    static void WriteFile(const fs::path& path, const Bytes& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static Bytes ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The program ends with its process, icon and all; a test's window takes its icon
    // down before it goes.
    struct Ended {
        void operator()(Form1* form) const
        {
            form->RemoveTrayIcon();
            delete form;
        }
    };
    using Clock = std::unique_ptr<Form1, Ended>;

    // A start of the program: the window is created and loaded.
    Clock Start() const
    {
        Clock form(new Form1);
        form->Form_Load();
        return form;
    }

    // A regular end of the program: the unload runs to the end of the process.
    static void Unload(Form1& form) { EXPECT_THROW(form.Form_Unload(), platform::seams::EndCalled); }

    fs::path folder, home;
    std::vector<std::pair<std::string, std::string>> savedEnvironment;
};

}  // namespace tokibako::testing
