// A fresh temporary folder for one test, removed with it; with a name, the folder of that
// name inside it (for names that carry spaces and shell characters).
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TempFolder {
public:
    explicit TempFolder(const std::string& name = {})
    {
        std::random_device random;
        m_root = std::filesystem::temp_directory_path() / ("tokibako-test-" + std::to_string(random()));
        m_path = name.empty() ? m_root : m_root / name;
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_root, m_path;
};
