// TCP connections over IPv4 as line streams, for the online score service.
// Sockets are non-blocking; every wait is a poll bounded by the connection's
// limits and any shared budget, so a silent, stalling or endless server ends
// the stream as a closed connection would, the caller keeps what arrived and
// the socket says why. Waits are polled in short slices, and between them
// the window answers the desktop, so a long wait never looks like a hang.
#include "media/media_internal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Bytes asked of the system per read.
constexpr size_t NET_READ_CHUNK = 4096;
// The longest a wait goes without letting the window answer the desktop.
constexpr int NET_ANSWER_SLICE_MS = 50;

uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Milliseconds left before a deadline, at most capMs; 0 once it has passed.
int MsLeft(uint64_t deadline, int capMs) {
    const uint64_t now = NowMs();
    if (now >= deadline) return 0;
    return static_cast<int>(std::min<uint64_t>(deadline - now, static_cast<uint64_t>(std::max(capMs, 0))));
}

// A deadline `ms` from now, kept within the shared budget when one is open.
uint64_t DeadlineIn(int ms) {
    const uint64_t own = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
    return Media.netBudgetEndMs != 0 ? std::min(own, Media.netBudgetEndMs) : own;
}

// Waits until fd is ready for the events or the wait runs out; false on
// time-out or error. The window answers the desktop between the slices.
bool WaitReady(int fd, short events, int waitMs) {
    if (waitMs <= 0) return false;
    const uint64_t end = NowMs() + static_cast<uint64_t>(waitMs);
    while (true) {
        Media.netWaitPumps++;
        if (Media.platformReady) Media.platform->KeepAnswering();
        const int slice = MsLeft(end, NET_ANSWER_SLICE_MS);
        if (slice <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, slice);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

TSocket* SocketAt(int handle) {
    auto found = Media.sockets.find(handle);
    return found == Media.sockets.end() ? nullptr : &found->second;
}

// Notes the first thing that went wrong with a socket.
void Fail(int handle, const std::string& why) {
    TSocket* entry = SocketAt(handle);
    if (entry && entry->failure.empty()) entry->failure = why;
}

// What cut a wait short: silence, or the connection's (or budget's) end.
std::string WaitFailure(uint64_t deadline, int idleMs) {
    if (NowMs() < deadline) return "no byte for " + std::to_string(idleMs) + " ms";
    return "out of time";
}

// Reads what the peer sends next into the stream's buffer; ends the stream on
// close, error, silence past the idle bound, the total bound or the byte bound.
void Fill(TStream& s) {
    if (s.ended) return;
    const TNetLimits& limits = Media.netLimits;
    // An answer longer than the bound is cut, not failed: what arrived stays.
    if (s.receivedTotal >= limits.maxBytes) {
        s.ended = true;
        return;
    }
    if (!WaitReady(s.socket, POLLIN, MsLeft(s.deadlineMs, limits.idleMs))) {
        Fail(s.socketHandle, WaitFailure(s.deadlineMs, limits.idleMs));
        s.ended = true;
        return;
    }
    char chunk[NET_READ_CHUNK];
    const size_t want = std::min(sizeof chunk, limits.maxBytes - s.receivedTotal);
    ssize_t got = 0;
    do {
        got = recv(s.socket, chunk, want, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
        if (got < 0) {
            s.failed = true;
            Fail(s.socketHandle, std::strerror(errno));
        }
        s.ended = true;
        return;
    }
    // Bytes already read are dropped from the front before the buffer grows.
    if (s.receivedAt > 0) {
        s.received.erase(0, s.receivedAt);
        s.receivedAt = 0;
    }
    s.received.append(chunk, static_cast<size_t>(got));
    s.receivedTotal += static_cast<size_t>(got);
}

}  // namespace

void SetNetLimits(const TNetLimits& limits) { Media.netLimits = limits; }

TNetLimits NetLimits() { return Media.netLimits; }

void BeginNetBudget(int totalMs) { Media.netBudgetEndMs = NowMs() + static_cast<uint64_t>(std::max(totalMs, 0)); }

void EndNetBudget() { Media.netBudgetEndMs = 0; }

std::string SocketFailure(int socket) {
    const TSocket* entry = SocketAt(socket);
    return entry ? entry->failure : std::string();
}

int OpenSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const int handle = ++Media.lastSocketHandle;
    Media.sockets[handle] = {fd, NowMs(), ""};
    return handle;
}

uint32_t ResolveHost(const std::string& host) {
    if (host.empty() || host.find('\0') != std::string::npos) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return 0;
    uint32_t address = 0;
    for (addrinfo* entry = found; entry != nullptr && address == 0; entry = entry->ai_next)
        if (entry->ai_family == AF_INET)
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

bool ConnectSocket(int socket, uint32_t address, int port) {
    TSocket* entry = SocketAt(socket);
    if (!entry) return false;
    if (address == 0 || port <= 0 || port > 65535) {
        Fail(socket, "no such address");
        return false;
    }
    // A spent budget tries nothing: the server never hears of the request.
    const uint64_t deadline = DeadlineIn(Media.netLimits.connectMs);
    if (MsLeft(deadline, Media.netLimits.connectMs) == 0) {
        Fail(socket, "out of time");
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(address);
    if (connect(entry->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) {
        Fail(socket, std::strerror(errno));
        return false;
    }
    const int fd = entry->fd;
    if (!WaitReady(fd, POLLOUT, MsLeft(deadline, Media.netLimits.connectMs))) {
        Fail(socket, NowMs() >= deadline ? "out of time connecting" : "could not connect");
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        Fail(socket, std::strerror(error != 0 ? error : errno));
        return false;
    }
    return true;
}

int SocketStream(int socket) {
    TSocket* entry = SocketAt(socket);
    if (!entry) return 0;
    auto stream = std::make_unique<TStream>();
    stream->socket = entry->fd;
    stream->socketHandle = socket;
    stream->deadlineMs = entry->createdMs + static_cast<uint64_t>(std::max(Media.netLimits.totalMs, 0));
    if (Media.netBudgetEndMs != 0) stream->deadlineMs = std::min(stream->deadlineMs, Media.netBudgetEndMs);
    return AddStreamRecord(std::move(stream));
}

void CloseSocket(int socket) {
    TSocket* entry = SocketAt(socket);
    if (!entry) return;
    close(entry->fd);
    Media.sockets.erase(socket);
}

std::string SocketReadLine(TStream& s) {
    std::string line;
    while (true) {
        while (s.receivedAt < s.received.size()) {
            const char c = s.received[s.receivedAt++];
            if (c == '\n') return line;
            if (c != '\r') line += c;
        }
        if (s.ended) return line;
        Fill(s);
    }
}

void SocketWrite(TStream& s, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size() && !s.failed) {
        const ssize_t n = send(s.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(s.socket, POLLOUT, MsLeft(s.deadlineMs, Media.netLimits.idleMs))) {
                Fail(s.socketHandle, WaitFailure(s.deadlineMs, Media.netLimits.idleMs));
                s.failed = true;
            }
        } else {
            Fail(s.socketHandle, std::strerror(errno));
            s.failed = true;
        }
    }
}

bool SocketEof(TStream& s) {
    while (s.receivedAt >= s.received.size() && !s.ended) Fill(s);
    return s.receivedAt >= s.received.size();
}

void SocketClose(TStream& s) {
    // The stream owns its socket: closing one closes the other.
    CloseSocket(s.socketHandle);
    s.socket = -1;
}
