// Files as line streams and the few folder operations the program needs.
// Streams are handles into Media.streams (slot 0 never used, freed slots
// reused). Lines are bytes up to LF or a zero byte with every CR dropped, so
// files written elsewhere with LF alone read the same; lines are written with
// CR LF. Any handle, valid or not, is accepted.
#include "media/media_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Paths with a zero byte would be cut short by the system; refuse them.
bool UsablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

TStream* StreamAt(int handle) {
    if (handle <= 0 || handle >= static_cast<int>(Media.streams.size())) return nullptr;
    TStream* stream = Media.streams[static_cast<size_t>(handle)].get();
    return stream && stream->file ? stream : nullptr;
}

int AddStream(FILE* file, bool writing) {
    auto stream = std::make_unique<TStream>();
    stream->file = file;
    stream->writing = writing;
    if (Media.streams.empty()) Media.streams.emplace_back();
    for (size_t i = 1; i < Media.streams.size(); i++) {
        if (!Media.streams[i] || !Media.streams[i]->file) {
            Media.streams[i] = std::move(stream);
            return static_cast<int>(i);
        }
    }
    Media.streams.push_back(std::move(stream));
    return static_cast<int>(Media.streams.size() - 1);
}

}  // namespace

int OpenRead(const std::string& path) {
    if (!UsablePath(path)) return 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    // A folder opens for reading on Linux but yields nothing but errors.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return 0;
    }
    return AddStream(file, false);
}

int OpenWrite(const std::string& path) {
    if (!UsablePath(path)) return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    return AddStream(file, true);
}

std::string ReadLine(int stream) {
    TStream* s = StreamAt(stream);
    std::string line;
    if (!s || s->writing) return line;
    FILE* file = s->file;
    // Appending byte by byte keeps the cost linear in the line's length.
    for (int c = getc_unlocked(file); c != EOF && c != '\n' && c != 0; c = getc_unlocked(file))
        if (c != '\r') line += static_cast<char>(c);
    return line;
}

void WriteLine(int stream, const std::string& text) {
    TStream* s = StreamAt(stream);
    if (!s || !s->writing) return;
    if (std::fwrite(text.data(), 1, text.size(), s->file) != text.size() || std::fwrite("\r\n", 1, 2, s->file) != 2)
        s->failed = true;
}

bool Eof(int stream) {
    TStream* s = StreamAt(stream);
    if (!s || s->writing) return true;
    int c = getc_unlocked(s->file);
    if (c == EOF) return true;
    ungetc(c, s->file);
    return false;
}

bool StreamFailed(int stream) {
    TStream* s = StreamAt(stream);
    if (!s) return true;
    return s->failed || std::ferror(s->file) != 0;
}

bool CloseStream(int stream) {
    TStream* s = StreamAt(stream);
    if (!s) return false;
    bool ok = !s->failed;
    if (std::fclose(s->file) != 0) ok = false;
    Media.streams[static_cast<size_t>(stream)].reset();
    return ok;
}

// For replacing a file safely: write a temporary file, flush it to disk, close
// it and rename it over the old one; after a crash either version is whole.
// A log only needs its lines out of our buffer, so it skips the disk sync.
bool FlushStream(int stream, bool toDisk) {
    TStream* s = StreamAt(stream);
    if (!s) return false;
    if (!s->writing) return true;
    if (std::fflush(s->file) != 0 || (toDisk && fsync(fileno(s->file)) != 0)) s->failed = true;
    return !s->failed;
}

int PathKind(const std::string& path) {
    if (!UsablePath(path)) return 0;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? 2 : 1;
}

bool RemoveFile(const std::string& path) { return UsablePath(path) && unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    return UsablePath(from) && UsablePath(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

bool ChangeDirectory(const std::string& path) { return UsablePath(path) && chdir(path.c_str()) == 0; }

std::string CurrentDirectory() {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return "";
    std::string folder = cwd;
    std::free(cwd);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool MakeDirectory(const std::string& path) {
    if (!UsablePath(path)) return false;
    mkdir(path.c_str(), 0777);
    return PathKind(path) == 2;
}

std::string ProgramDirectory() {
    std::string target(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length > 0 && static_cast<size_t>(length) < target.size()) {
        target.resize(static_cast<size_t>(length));
        size_t slash = target.rfind('/');
        if (slash != std::string::npos) return target.substr(0, slash + 1);
    }
    return CurrentDirectory();
}
