// A folder of this test process's own under the system's temporary folder,
// made on first use and removed with everything in it when the process ends.
// Files named in it never meet those of another process, another user or an
// earlier run, so fixed names are safe.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class ScratchFolder {
public:
    // The folder, with a trailing slash.
    static const std::string& Path() { return Instance().path_; }
    // A file or folder name inside it.
    static std::string Of(const std::string& name) { return Path() + name; }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    ScratchFolder() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "shrew-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    static ScratchFolder& Instance() {
        static ScratchFolder folder;
        return folder;
    }
    std::string path_;
};
