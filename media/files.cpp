// Files as line streams and the few folder operations the program needs.
// Streams are handles into Media.streams (slot 0 never used, freed slots
// reused). Lines are bytes up to LF or a zero byte with every CR dropped, so
// files written elsewhere with LF alone read the same; lines are written with
// CR LF. Any handle, valid or not, is accepted. A file is replaced whole
// through a new file of its own beside it, and saves that several copies of
// the program make to one file take turns through an advisory lock.
#include "media/media_internal.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>

namespace {

// Names tried for a replacement's new file before giving up: each is random,
// so only a folder full of planted names makes more than one necessary.
constexpr int REPLACEMENT_NAME_TRIES = 16;
// How often a wait for a lock looks again.
constexpr int LOCK_POLL_MS = 5;

// Paths with a zero byte would be cut short by the system; refuse them.
bool UsablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

// The headless back end's pretend permissions: a listed file name fails to open.
bool HeadlessFault(const std::vector<std::string>& names, const std::string& path) {
    if (!Media.headless || names.empty()) return false;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The folder part of a path with its trailing slash, "" for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A name for a replacement's new file: the file's own name, ".new-" and eight
// random hex digits, so it is never a name anyone could have planted ahead.
std::string ReplacementName(const std::string& path, std::random_device& random) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string name = path + ".new-";
    uint32_t bits = random();
    for (int i = 0; i < 8; i++, bits >>= 4) name += HEX_DIGITS[bits & 15];
    return name;
}

// Makes the folder's entry for a renamed file durable too.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

TStream* StreamAt(int handle) {
    if (handle <= 0 || handle >= static_cast<int>(Media.streams.size())) return nullptr;
    TStream* stream = Media.streams[static_cast<size_t>(handle)].get();
    return stream && (stream->file || stream->socket >= 0) ? stream : nullptr;
}

int AddStream(FILE* file, bool writing) {
    auto stream = std::make_unique<TStream>();
    stream->file = file;
    stream->writing = writing;
    return AddStreamRecord(std::move(stream));
}

}  // namespace

int AddStreamRecord(std::unique_ptr<TStream> stream) {
    if (Media.streams.empty()) Media.streams.emplace_back();
    for (size_t i = 1; i < Media.streams.size(); i++) {
        if (!Media.streams[i]) {
            Media.streams[i] = std::move(stream);
            return static_cast<int>(i);
        }
    }
    Media.streams.push_back(std::move(stream));
    return static_cast<int>(Media.streams.size() - 1);
}

int OpenRead(const std::string& path) {
    if (!UsablePath(path) || HeadlessFault(Media.unreadableNames, path)) return 0;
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
    if (!UsablePath(path) || HeadlessFault(Media.unwritableNames, path)) return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    return AddStream(file, true);
}

int OpenReplacement(const std::string& path) {
    if (!UsablePath(path) || HeadlessFault(Media.unwritableNames, path)) return 0;
    std::random_device random;
    for (int attempt = 0; attempt < REPLACEMENT_NAME_TRIES; attempt++) {
        const std::string tempPath = ReplacementName(path, random);
        // Exclusive: an existing name, a link included, is never opened.
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return 0;
        }
        FILE* file = fdopen(fd, "wb");
        if (!file) {
            close(fd);
            unlink(tempPath.c_str());
            return 0;
        }
        const int stream = AddStream(file, true);
        Media.streams[static_cast<size_t>(stream)]->tempPath = tempPath;
        Media.streams[static_cast<size_t>(stream)]->finalPath = path;
        return stream;
    }
    return 0;
}

bool CommitReplacement(int stream) {
    TStream* s = StreamAt(stream);
    if (!s || s->finalPath.empty()) return false;
    const std::string tempPath = s->tempPath;
    const std::string finalPath = s->finalPath;
    const bool flushed = FlushStream(stream, true);
    // Closed as an ordinary stream: the new file stays for the rename.
    s->tempPath.clear();
    s->finalPath.clear();
    const bool closed = CloseStream(stream);
    if (!flushed || !closed || std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(finalPath));
    return true;
}

int LockFile(const std::string& path, int waitMs) {
    if (!UsablePath(path)) return 0;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    // Polled rather than blocking, so a holder that never lets go costs a
    // bounded wait instead of the program. The holder is another process,
    // so the wait is in real time, even on the headless back end.
    int waited = 0;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) waited = waitMs;
        if (waited >= waitMs) {
            close(fd);
            return 0;
        }
        usleep(LOCK_POLL_MS * 1000);
        waited += LOCK_POLL_MS;
    }
    FILE* file = fdopen(fd, "r+b");
    if (!file) {
        close(fd);
        return 0;
    }
    const int stream = AddStream(file, false);
    Media.streams[static_cast<size_t>(stream)]->lock = true;
    return stream;
}

std::string ReadLine(int stream) {
    TStream* s = StreamAt(stream);
    std::string line;
    if (!s || s->writing || s->lock) return line;
    if (s->socket >= 0) return SocketReadLine(*s);
    FILE* file = s->file;
    // Appending byte by byte keeps the cost linear in the line's length.
    for (int c = getc_unlocked(file); c != EOF && c != '\n' && c != 0; c = getc_unlocked(file))
        if (c != '\r') line += static_cast<char>(c);
    return line;
}

void WriteLine(int stream, const std::string& text) {
    TStream* s = StreamAt(stream);
    if (!s || s->lock) return;
    if (s->socket >= 0) return SocketWrite(*s, text + "\r\n");
    if (!s->writing) return;
    if (std::fwrite(text.data(), 1, text.size(), s->file) != text.size() || std::fwrite("\r\n", 1, 2, s->file) != 2)
        s->failed = true;
}

bool Eof(int stream) {
    TStream* s = StreamAt(stream);
    if (!s || s->writing || s->lock) return true;
    if (s->socket >= 0) return SocketEof(*s);
    int c = getc_unlocked(s->file);
    if (c == EOF) return true;
    ungetc(c, s->file);
    return false;
}

bool StreamFailed(int stream) {
    TStream* s = StreamAt(stream);
    if (!s) return true;
    return s->failed || (s->file && std::ferror(s->file) != 0);
}

bool CloseStream(int stream) {
    TStream* s = StreamAt(stream);
    if (!s) return false;
    bool ok = !s->failed;
    if (s->socket >= 0) SocketClose(*s);
    // Closing the descriptor lets go of a lock.
    else if (std::fclose(s->file) != 0) ok = false;
    // A replacement closed without its commit is abandoned.
    if (!s->tempPath.empty()) unlink(s->tempPath.c_str());
    Media.streams[static_cast<size_t>(stream)].reset();
    return ok;
}

// For replacing a file safely: write a temporary file, flush it to disk, close
// it and rename it over the old one; after a crash either version is whole.
// A log only needs its lines out of our buffer, so it skips the disk sync.
bool FlushStream(int stream, bool toDisk) {
    TStream* s = StreamAt(stream);
    if (!s) return false;
    if (!s->writing || s->socket >= 0) return !s->failed;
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

bool CopyFile(const std::string& from, const std::string& to) {
    const int source = OpenRead(from);
    if (source == 0) return false;
    const int target = OpenReplacement(to);
    bool copied = target != 0;
    FILE* in = StreamAt(source)->file;
    char chunk[16384];
    while (copied) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, in);
        if (got > 0 && std::fwrite(chunk, 1, got, StreamAt(target)->file) != got) copied = false;
        if (got < sizeof chunk) {
            if (std::ferror(in) != 0) copied = false;
            break;
        }
    }
    CloseStream(source);
    // A copy cut short is never put in place: closing it uncommitted removes it.
    if (!copied) {
        CloseStream(target);
        return false;
    }
    return CommitReplacement(target);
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

bool FolderWritable(const std::string& path) {
    return UsablePath(path) && PathKind(path) == 2 && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataFolder(const std::string& program) {
    // The desktop's place for a program's own files: $XDG_DATA_HOME/program/,
    // or ~/.local/share/program/; made when missing.
    char* path = SDL_GetPrefPath("", program.c_str());
    if (!path) return "";
    std::string folder = path;
    SDL_free(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return PathKind(folder) == 2 ? folder : "";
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
