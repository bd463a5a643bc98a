// A throw-away data tree for tests that read and write the program's files:
// <tmp>/Files/<game folder>/ under a fresh temporary folder, removed again at
// the end. The working folder is restored when the tree goes away.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

class TempTree {
public:
    explicit TempTree(const std::string& gameFolder = "266") {
        std::error_code error;
        previous_ = std::filesystem::current_path(error);
        std::string pattern = (std::filesystem::temp_directory_path() / "shrew-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
        if (!gameFolder.empty()) std::filesystem::create_directories(root_ / "Files" / gameFolder, error);
        else std::filesystem::create_directories(root_ / "Files", error);
    }
    ~TempTree() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
        if (!root_.empty()) std::filesystem::remove_all(root_, error);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The folder holding "Files/", with a trailing slash.
    std::string Root() const { return root_.string() + "/"; }
    std::string Files() const { return Root() + "Files/"; }
    std::string Game(const std::string& gameFolder = "266") const { return Files() + gameFolder + "/"; }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static bool Exists(const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    }
    // The names in a folder, sorted.
    static std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};
