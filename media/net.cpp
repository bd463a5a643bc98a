// TCP connections over IPv4 as line streams, for the online score service.
// Sockets are non-blocking; every wait is a poll bounded by the connection's
// limits, so a silent, stalling or endless server ends the stream as a closed
// connection would, and the caller keeps what arrived.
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

// Waits until fd is ready for the events or the wait runs out; false on time-out or error.
bool WaitReady(int fd, short events, int waitMs) {
    if (waitMs <= 0) return false;
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

TSocket* SocketAt(int handle) {
    auto found = Media.sockets.find(handle);
    return found == Media.sockets.end() ? nullptr : &found->second;
}

// Reads what the peer sends next into the stream's buffer; ends the stream on
// close, error, silence past the idle bound, the total bound or the byte bound.
void Fill(TStream& s) {
    if (s.ended) return;
    const TNetLimits& limits = Media.netLimits;
    if (s.receivedTotal >= limits.maxBytes || !WaitReady(s.socket, POLLIN, MsLeft(s.deadlineMs, limits.idleMs))) {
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
        if (got < 0) s.failed = true;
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

int OpenSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const int handle = ++Media.lastSocketHandle;
    Media.sockets[handle] = {fd, NowMs()};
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
    if (!entry || address == 0 || port <= 0 || port > 65535) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(address);
    if (connect(entry->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    const uint64_t deadline = NowMs() + static_cast<uint64_t>(std::max(Media.netLimits.connectMs, 0));
    if (!WaitReady(entry->fd, POLLOUT, MsLeft(deadline, Media.netLimits.connectMs))) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(entry->fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int SocketStream(int socket) {
    TSocket* entry = SocketAt(socket);
    if (!entry) return 0;
    auto stream = std::make_unique<TStream>();
    stream->socket = entry->fd;
    stream->socketHandle = socket;
    stream->deadlineMs = entry->createdMs + static_cast<uint64_t>(std::max(Media.netLimits.totalMs, 0));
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
            if (!WaitReady(s.socket, POLLOUT, MsLeft(s.deadlineMs, Media.netLimits.idleMs))) s.failed = true;
        } else {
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
