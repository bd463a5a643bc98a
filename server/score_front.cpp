// The front door: accepts connections, reads and mends each request head and
// hands it to httplib through a stream of its own. The front answers only
// its own refusals (a head too long or too slow, too many connections),
// with a fixed four-line answer; everything else is httplib's.
#include "server/score_front.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

FrontState Front;

namespace {

// How long a closing connection is read from, so that what the client still
// sends does not turn the close into a reset that loses the answer.
constexpr int FRONT_LINGER_MS = 1000;

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on a socket; false on a time-out or an error.
bool WaitFor(int socket, short events, int ms) {
    pollfd entry{socket, events, 0};
    int ready = 0;
    while ((ready = poll(&entry, 1, ms)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

std::string AddressText(const sockaddr* address) {
    char host[NI_MAXHOST] = "";
    char port[NI_MAXSERV] = "";
    const socklen_t size = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (getnameinfo(address, size, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "";
    const bool six = address->sa_family == AF_INET6;
    return (six ? "[" : "") + std::string(host) + (six ? "]:" : ":") + port;
}

// The address and port of one end of a connection.
void EndOf(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int got = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size)
                         : getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    if (got != 0) return;
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// What httplib reads and writes: the mended head, then the end of the
// request; answers go straight to the connection.
class MendedStream : public httplib::Stream {
public:
    MendedStream(int socket, std::string head) : socket_(socket), head_(std::move(head)) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, FRONT_WRITE_WAIT_MS); }

    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, head_.size() - offset_);
        std::memcpy(ptr, head_.data() + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t sent = 0;
        while ((sent = send(socket_, ptr, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { EndOf(socket_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { EndOf(socket_, false, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    std::string head_;
    size_t offset_ = 0;
};

// Reads until the head is complete, too long, too slow or the client left.
HeadResult ReadHead(int socket, std::string& head) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FRONT_HEAD_WAIT_MS);
    std::string bytes;
    char buffer[FRONT_HEAD_MAX];
    while (true) {
        const HeadResult result = MendHead(bytes, head);
        if (result != HEAD_PARTIAL) return result;
        if (!WaitFor(socket, POLLIN, MillisLeft(deadline))) return HEAD_TOO_SLOW;
        const ssize_t got = recv(socket, buffer, FRONT_HEAD_MAX - bytes.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return HEAD_CLOSED;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// The front's own refusal: status line, type, length, close, and the reason.
void Refuse(int socket, int status, const std::string& reason) {
    const std::string body = reason + "\n";
    const std::string answer = "HTTP/1.0 " + std::to_string(status) + " " + reason +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body;
    send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Ends a connection gently: no more writing, and what the client still sends
// is read and dropped until it closes or a second has passed.
void CloseConnection(int socket) {
    shutdown(socket, SHUT_WR);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FRONT_LINGER_MS);
    char buffer[1024];
    while (WaitFor(socket, POLLIN, MillisLeft(deadline)) && recv(socket, buffer, sizeof buffer, 0) > 0) {
    }
    close(socket);
}

void AnswerConnection(int socket, const std::function<void(httplib::Stream&)>& answer) {
    std::string head;
    switch (ReadHead(socket, head)) {
        case HEAD_COMPLETE: {
            MendedStream stream(socket, head);
            answer(stream);
            break;
        }
        case HEAD_LINE_TOO_LONG: Refuse(socket, 414, "URI Too Long"); break;
        case HEAD_TOO_LONG: Refuse(socket, 431, "Request Header Fields Too Large"); break;
        case HEAD_TOO_SLOW: Refuse(socket, 408, "Request Timeout"); break;
        case HEAD_PARTIAL:
        case HEAD_CLOSED: break;
    }
    CloseConnection(socket);
}

}  // namespace

HeadResult MendHead(const std::string& bytes, std::string& head) {
    size_t start = bytes.find_first_not_of("\r\n");
    if (start == std::string::npos) start = bytes.size();
    std::string mended;
    while (true) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            if (bytes.size() < FRONT_HEAD_MAX) return HEAD_PARTIAL;
            return mended.empty() ? HEAD_LINE_TOO_LONG : HEAD_TOO_LONG;
        }
        if (end >= FRONT_HEAD_MAX) return mended.empty() ? HEAD_LINE_TOO_LONG : HEAD_TOO_LONG;
        const size_t length = end > start && bytes[end - 1] == '\r' ? end - 1 - start : end - start;
        mended.append(bytes, start, length);
        mended += "\r\n";
        start = end + 1;
        if (length == 0) {
            head = mended;
            return HEAD_COMPLETE;
        }
    }
}

std::string OpenFront(const std::string& listen, std::string& bound) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon + 1 == listen.size())
        return "the address " + listen + " has no port (ADDR:PORT)";
    std::string host = listen.substr(0, colon);
    const std::string port = listen.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
        return "the port " + port + " is not a number from 0 to 65535";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int looked = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (looked != 0) return "cannot listen on " + listen + ": " + gai_strerror(looked);
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    const int on = 1;
    int error = socket < 0 ? errno : 0;
    if (error == 0 && setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) error = errno;
    if (error == 0 && bind(socket, found->ai_addr, found->ai_addrlen) != 0) error = errno;
    if (error == 0 && ::listen(socket, SOMAXCONN) != 0) error = errno;
    freeaddrinfo(found);
    if (error != 0) {
        if (socket >= 0) close(socket);
        return "cannot listen on " + listen + ": " + std::strerror(error);
    }
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    bound = AddressText(reinterpret_cast<sockaddr*>(&address));
    Front.ListenSocket = socket;
    return "";
}

void RunFront(int stopSocket, const std::function<void(httplib::Stream&)>& answer) {
    while (true) {
        pollfd entries[2] = {{Front.ListenSocket, POLLIN, 0}, {stopSocket, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (entries[1].revents != 0) break;
        if ((entries[0].revents & POLLIN) == 0) continue;
        const int connection = accept4(Front.ListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        {
            std::lock_guard<std::mutex> hold(Front.Lock);
            if (Front.Connections >= FRONT_CONNECTIONS_MAX) {
                Refuse(connection, 503, "Service Unavailable");
                close(connection);
                continue;
            }
            Front.Connections++;
        }
        std::thread([connection, &answer] {
            AnswerConnection(connection, answer);
            std::lock_guard<std::mutex> hold(Front.Lock);
            Front.Connections--;
            Front.ConnectionEnded.notify_all();
        }).detach();
    }
    close(Front.ListenSocket);
    Front.ListenSocket = -1;
    std::unique_lock<std::mutex> hold(Front.Lock);
    Front.ConnectionEnded.wait(hold, [] { return Front.Connections == 0; });
}
