// The front door: one thread runs an epoll loop over the listening socket
// and every connection, non-blocking, and reads each request whole (the
// head, mended, then the body its Content-Length gives) before a worker of
// a fixed pool hands it to httplib. No thread waits on a slow client: a
// connection costs a descriptor and its bytes so far. The loop answers only
// its own refusals (over a cap, a head or body too long or too slow, a body
// cut short, a transfer coding it does not read), with a fixed short answer
// sent without waiting; everything else is httplib's. Leans on Linux's
// epoll and eventfd, and counts what it refuses in the metrics.
#include "server/score_front.h"

#include "server/score_metrics.h"
#include "server/score_requests.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

FrontState Front;

namespace {

using Clock = FrontClock;

// What epoll's data names: the loop's own descriptors, then connections.
constexpr uint64_t FRONT_TAG_LISTEN = 0;
constexpr uint64_t FRONT_TAG_STOP = 1;
constexpr uint64_t FRONT_TAG_WAKE = 2;
constexpr uint64_t FRONT_FIRST_ID = 16;
// Connections accepted, and bytes read from one connection, each time the
// loop comes round, so that one busy socket does not hold the others up.
constexpr int FRONT_ACCEPTS_AT_ONCE = 64;
constexpr size_t FRONT_READ_AT_ONCE = 65536;
constexpr int FRONT_EVENTS_AT_ONCE = 256;

int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits for `events` on a socket; false on a time-out or an error.
bool WaitFor(int socket, short events, int ms) {
    pollfd entry{socket, events, 0};
    int ready = 0;
    while ((ready = poll(&entry, 1, ms)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// The numeric address and port of a socket address, an IPv4-mapped IPv6
// address shown as the IPv4 address it carries.
void ShownAddress(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* four = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &four->sin_addr, text, sizeof text);
        port = ntohs(four->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) inet_ntop(AF_INET, six->sin6_addr.s6_addr + 12, text, sizeof text);
        else inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof text);
        port = ntohs(six->sin6_port);
    }
    ip = text;
}

std::string AddressText(const sockaddr_storage& address) {
    std::string ip;
    int port = 0;
    ShownAddress(address, ip, port);
    const bool six = ip.find(':') != std::string::npos;
    return (six ? "[" : "") + ip + (six ? "]:" : ":") + std::to_string(port);
}

// What httplib reads and writes: the mended head and the body, then the end
// of the request; answers go straight to the connection, waiting for room.
class MendedStream : public httplib::Stream {
public:
    explicit MendedStream(const FrontRequest& request) : request_(request) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return WaitFor(request_.Socket, POLLOUT, FRONT_WRITE_WAIT_MS); }

    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, request_.Bytes.size() - offset_);
        std::memcpy(ptr, request_.Bytes.data() + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FRONT_WRITE_WAIT_MS);
        while (true) {
            const ssize_t sent = send(request_.Socket, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0) return sent;
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(request_.Socket, POLLOUT, MillisLeft(deadline)))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = request_.Address;
        port = request_.Port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (getsockname(request_.Socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            ShownAddress(address, ip, port);
    }
    socket_t socket() const override { return request_.Socket; }

private:
    const FrontRequest& request_;
    size_t offset_ = 0;
};

// The front's own answer: status line, type, length, close, any more
// header lines, and the reason; sent as far as the socket takes it now.
void SendRefusal(int socket, int status, const std::string& reason, const std::string& more = "") {
    const std::string body = reason + "\n";
    const std::string answer = "HTTP/1.0 " + std::to_string(status) + " " + reason +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n" + more + "\r\n" + body;
    send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads and drops what has arrived; false once the client has closed or
// the connection failed.
bool Drain(int socket) {
    char buffer[4096];
    for (size_t total = 0; total < FRONT_READ_AT_ONCE; total += sizeof buffer) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// A connection over a cap: the 503 without waiting, then closed. What the
// client has sent is read first, so the close is not a reset that loses it.
void RefuseAtOnce(int socket) {
    Drain(socket);
    SendRefusal(socket, 503, "Service Unavailable", "Retry-After: " + std::to_string(FRONT_RETRY_AFTER_S) + "\r\n");
    close(socket);
}

void Watch(int socket, uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    epoll_ctl(Front.Poll, EPOLL_CTL_ADD, socket, &event);
}

void Unwatch(int socket) {
    epoll_event unused{};
    epoll_ctl(Front.Poll, EPOLL_CTL_DEL, socket, &unused);
}

void CloseNow(uint64_t id) {
    const auto found = Front.Connections.find(id);
    if (found == Front.Connections.end()) return;
    close(found->second.Socket);
    const auto counted = Front.PerAddress.find(found->second.Address);
    if (counted != Front.PerAddress.end() && --counted->second <= 0) Front.PerAddress.erase(counted);
    Front.Connections.erase(found);
    CountFrontConnection(-1);
}

// Ends a connection gently: no more writing, and what the client still
// sends is read and dropped until it closes or FRONT_LINGER_MS has passed.
void Linger(uint64_t id, FrontConnection& connection) {
    shutdown(connection.Socket, SHUT_WR);
    connection.Stage = FRONT_CLOSING;
    connection.Bytes = std::string();
    connection.Head = std::string();
    Front.LingerDeadlines.push_back({Clock::now() + std::chrono::milliseconds(FRONT_LINGER_MS), id});
}

void RefuseAndLinger(uint64_t id, FrontConnection& connection, int status, const std::string& reason) {
    SendRefusal(connection.Socket, status, reason);
    Linger(id, connection);
}

// A header's value with its spaces trimmed, the name matched in any case.
bool IsHeader(const std::string& line, const char* name, std::string& value) {
    const size_t length = std::strlen(name);
    if (line.size() <= length || line[length] != ':' || strncasecmp(line.c_str(), name, length) != 0) return false;
    const size_t start = line.find_first_not_of(" \t", length + 1);
    const size_t end = line.find_last_not_of(" \t");
    value = start == std::string::npos ? "" : line.substr(start, end + 1 - start);
    return true;
}

// The body's length from a mended head; 0 when it is fine, else the status
// of the refusal, with its reason.
int BodyLengthOf(const std::string& head, size_t& length, std::string& reason) {
    length = 0;
    bool given = false;
    size_t start = head.find("\r\n") + 2;
    for (size_t end = head.find("\r\n", start); end != std::string::npos && end > start;
         start = end + 2, end = head.find("\r\n", start)) {
        const std::string line = head.substr(start, end - start);
        std::string value;
        if (IsHeader(line, "Transfer-Encoding", value) && strcasecmp(value.c_str(), "identity") != 0) {
            reason = "Not Implemented";
            return 501;
        }
        if (!IsHeader(line, "Content-Length", value)) continue;
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos ||
            (given && std::stoul(value) != length)) {
            reason = "Bad Request";
            return 400;
        }
        length = std::stoul(value);
        given = true;
    }
    if (length > FRONT_BODY_MAX) {
        reason = "Content Too Large";
        return 413;
    }
    return 0;
}

// A request's client: the connection's address, or for a trusted proxy's
// connection the one its X-Forwarded-For names. The service counts its
// limits by it, and a flood through the proxy from one client waits its
// turn as a flood from that client directly would.
std::string ClientOf(const FrontConnection& connection) {
    if (std::find(Front.TrustedProxies.begin(), Front.TrustedProxies.end(), connection.Address) ==
        Front.TrustedProxies.end())
        return connection.Address;
    std::string forwarded;
    std::string value;
    for (size_t start = connection.Head.find("\r\n") + 2, end = 0;
         (end = connection.Head.find("\r\n", start)) != std::string::npos && end > start; start = end + 2)
        if (IsHeader(connection.Head.substr(start, end - start), "X-Forwarded-For", value))
            forwarded += (forwarded.empty() ? "" : ",") + value;
    return ForwardedClient(connection.Address, forwarded, Front.TrustedProxies);
}

// Puts a whole request in its client's line for the workers.
void HandOver(uint64_t id, FrontConnection& connection) {
    Unwatch(connection.Socket);
    FrontRequest request{id, connection.Socket, ClientOf(connection), connection.Port,
                         connection.Head + connection.Bytes.substr(connection.HeadEnd, connection.BodyLength)};
    connection.Stage = FRONT_ANSWERING;
    connection.Bytes = std::string();
    connection.Head = std::string();
    {
        std::lock_guard<std::mutex> hold(Front.Lock);
        std::deque<FrontRequest>& line = Front.Waiting[request.Address];
        if (line.empty()) Front.Turns.push_back(request.Address);
        line.push_back(std::move(request));
    }
    Front.Ready.notify_one();
}

// What the client sent, read as far as it goes now, moves the request on.
void ReadFrom(uint64_t id) {
    const auto found = Front.Connections.find(id);
    if (found == Front.Connections.end()) return;
    FrontConnection& connection = found->second;
    if (connection.Stage == FRONT_CLOSING) {
        if (!Drain(connection.Socket)) CloseNow(id);
        return;
    }
    if (connection.Stage != FRONT_READING) return;
    bool ended = false;
    char buffer[16384];
    for (size_t total = 0; total < FRONT_READ_AT_ONCE && connection.Bytes.size() <= FRONT_HEAD_MAX + FRONT_BODY_MAX;) {
        const ssize_t got = recv(connection.Socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            connection.Bytes.append(buffer, static_cast<size_t>(got));
            total += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return CloseNow(id);
        ended = got == 0;
        break;
    }
    if (!connection.HeadDone) {
        switch (MendHead(connection.Bytes, connection.Head, &connection.HeadEnd)) {
            case HEAD_PARTIAL:
                if (ended) CloseNow(id);
                return;
            case HEAD_LINE_TOO_LONG: return RefuseAndLinger(id, connection, 414, "URI Too Long");
            case HEAD_TOO_LONG: return RefuseAndLinger(id, connection, 431, "Request Header Fields Too Large");
            case HEAD_COMPLETE: break;
        }
        connection.HeadDone = true;
        std::string reason;
        if (const int status = BodyLengthOf(connection.Head, connection.BodyLength, reason); status != 0)
            return RefuseAndLinger(id, connection, status, reason);
    }
    if (connection.Bytes.size() - connection.HeadEnd >= connection.BodyLength) return HandOver(id, connection);
    if (ended) {
        CountFrontCutShort();
        RefuseAndLinger(id, connection, 400, "Bad Request");
    }
}

// Takes a new connection under the caps, or refuses it at once.
void Admit(int socket, const sockaddr_storage& address) {
    FrontConnection connection;
    connection.Socket = socket;
    ShownAddress(address, connection.Address, connection.Port);
    if (static_cast<int>(Front.Connections.size()) >= Front.Held) {
        CountFrontRefused(false);
        return RefuseAtOnce(socket);
    }
    const bool trusted = std::find(Front.TrustedProxies.begin(), Front.TrustedProxies.end(), connection.Address) !=
                         Front.TrustedProxies.end();
    const auto counted = Front.PerAddress.find(connection.Address);
    if (!trusted && counted != Front.PerAddress.end() && counted->second >= Front.ConnectionsPerAddress) {
        CountFrontRefused(true);
        return RefuseAtOnce(socket);
    }
    const uint64_t id = Front.NextId++;
    Front.PerAddress[connection.Address]++;
    Front.Connections.emplace(id, std::move(connection));
    CountFrontConnection(1);
    Watch(socket, id);
    const Clock::time_point now = Clock::now();
    Front.FirstByteDeadlines.push_back({now + Seconds(Front.FirstByteWait), id});
    Front.RequestDeadlines.push_back({now + Seconds(Front.RequestWait), id});
}

// Accepting failed for want of descriptors or memory: the listening socket
// rests, a little longer each time while it lasts, with one line a spell.
void RestAccepting(int error) {
    if (Front.AcceptRestMs == 0)
        std::fprintf(stderr,
                     "shrew-score-server: cannot accept connections (%s); the listening socket rests %.1f s to %.1f s "
                     "at a time while it lasts\n",
                     std::strerror(error), FRONT_ACCEPT_REST_MS / 1000.0, FRONT_ACCEPT_REST_MAX_MS / 1000.0);
    Front.AcceptRestMs = Front.AcceptRestMs == 0 ? FRONT_ACCEPT_REST_MS
                                                 : std::min(2 * Front.AcceptRestMs, FRONT_ACCEPT_REST_MAX_MS);
    Front.AcceptAgain = Clock::now() + std::chrono::milliseconds(Front.AcceptRestMs);
    Unwatch(Front.ListenSocket);
}

// Accepts what is waiting, a batch at a time; true while the listening
// socket is watched.
bool AcceptSome() {
    for (int k = 0; k < FRONT_ACCEPTS_AT_ONCE; k++) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int socket = accept4(Front.ListenSocket, reinterpret_cast<sockaddr*>(&address), &size,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket >= 0) {
            Front.AcceptRestMs = 0;
            Admit(socket, address);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            RestAccepting(errno);
            return false;
        }
        // A connection that failed before it was taken, a signal: the next one.
    }
    return true;
}

// Connections handed back by the workers, their answers sent, linger.
void TakeBackAnswered() {
    uint64_t count = 0;
    while (read(Front.Wake, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::vector<uint64_t> answered;
    {
        std::lock_guard<std::mutex> hold(Front.Lock);
        answered.swap(Front.Answered);
    }
    for (const uint64_t id : answered) {
        const auto found = Front.Connections.find(id);
        if (found == Front.Connections.end()) continue;
        found->second.Stage = FRONT_CLOSING;
        Front.LingerDeadlines.push_back({Clock::now() + std::chrono::milliseconds(FRONT_LINGER_MS), id});
        Watch(found->second.Socket, id);
    }
}

// The deadlines that have passed: no first byte, closed; a request not
// whole, 408; a lingering close, over.
void Expire(Clock::time_point now) {
    for (; !Front.FirstByteDeadlines.empty() && Front.FirstByteDeadlines.front().When <= now;
         Front.FirstByteDeadlines.pop_front()) {
        const auto found = Front.Connections.find(Front.FirstByteDeadlines.front().Id);
        if (found != Front.Connections.end() && found->second.Stage == FRONT_READING && found->second.Bytes.empty())
            CloseNow(found->first);
    }
    for (; !Front.RequestDeadlines.empty() && Front.RequestDeadlines.front().When <= now;
         Front.RequestDeadlines.pop_front()) {
        const auto found = Front.Connections.find(Front.RequestDeadlines.front().Id);
        if (found == Front.Connections.end() || found->second.Stage != FRONT_READING) continue;
        if (found->second.Bytes.empty()) {
            CloseNow(found->first);
            continue;
        }
        CountFrontTimedOut();
        RefuseAndLinger(found->first, found->second, 408, "Request Timeout");
    }
    for (; !Front.LingerDeadlines.empty() && Front.LingerDeadlines.front().When <= now;
         Front.LingerDeadlines.pop_front()) {
        const auto found = Front.Connections.find(Front.LingerDeadlines.front().Id);
        if (found != Front.Connections.end() && found->second.Stage == FRONT_CLOSING) CloseNow(found->first);
    }
}

// Milliseconds until the next deadline or the end of a rest, -1 for none.
int NextWait(bool resting) {
    Clock::time_point next = Clock::time_point::max();
    for (const std::deque<FrontDeadline>* line :
         {&Front.FirstByteDeadlines, &Front.RequestDeadlines, &Front.LingerDeadlines})
        if (!line->empty()) next = std::min(next, line->front().When);
    if (resting) next = std::min(next, Front.AcceptAgain);
    if (next == Clock::time_point::max()) return -1;
    // Rounded up, so the loop does not wake a moment early and spin.
    return MillisLeft(next) + 1;
}

// A worker: takes the addresses' requests in turn, answers each and hands
// its connection back to the loop.
void Work(const std::function<void(httplib::Stream&)>& answer) {
    while (true) {
        FrontRequest request;
        {
            std::unique_lock<std::mutex> hold(Front.Lock);
            Front.Ready.wait(hold, [] { return !Front.Turns.empty() || Front.WorkersEnd; });
            if (Front.Turns.empty()) return;
            const std::string address = Front.Turns.front();
            Front.Turns.pop_front();
            const auto line = Front.Waiting.find(address);
            request = std::move(line->second.front());
            line->second.pop_front();
            if (line->second.empty()) Front.Waiting.erase(line);
            else Front.Turns.push_back(address);
        }
        {
            MendedStream stream(request);
            answer(stream);
        }
        shutdown(request.Socket, SHUT_WR);
        {
            std::lock_guard<std::mutex> hold(Front.Lock);
            Front.Answered.push_back(request.Id);
        }
        const uint64_t one = 1;
        while (write(Front.Wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

HeadResult MendHead(const std::string& bytes, std::string& head, size_t* used) {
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
            if (used != nullptr) *used = start;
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
    const int socket =
        ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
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
    bound = AddressText(address);
    Front.ListenSocket = socket;
    return "";
}

std::string HoldDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return "";
    const rlim_t wanted = static_cast<rlim_t>(Front.MaxConnections) + FRONT_SPARE_DESCRIPTORS;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const int64_t soft = limit.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<int64_t>(limit.rlim_cur);
    const int64_t spare = std::min<int64_t>(FRONT_SPARE_DESCRIPTORS, soft / 2);
    Front.Held = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(Front.MaxConnections, soft - spare)));
    if (Front.Held >= Front.MaxConnections) return "";
    return "the descriptor limit of " + std::to_string(soft) + " holds " + std::to_string(Front.Held) +
           " connections at once, not the " + std::to_string(Front.MaxConnections) + " of --max-connections";
}

std::string TrustProxy(const std::string& address) {
    const std::string shown = CanonicalAddress(address);
    if (shown.empty()) return "--trust-proxy takes a numeric IPv4 or IPv6 address, not " + address;
    Front.TrustedProxies.push_back(shown);
    return "";
}

void RunFront(int stopSocket, const std::function<void(httplib::Stream&)>& answer) {
    Front.Poll = epoll_create1(EPOLL_CLOEXEC);
    Front.Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Front.NextId = FRONT_FIRST_ID;
    Front.WorkersEnd = false;
    Watch(Front.ListenSocket, FRONT_TAG_LISTEN);
    Watch(stopSocket, FRONT_TAG_STOP);
    Watch(Front.Wake, FRONT_TAG_WAKE);
    std::vector<std::thread> workers;
    for (int k = 0; k < FRONT_WORKERS; k++) workers.emplace_back(Work, std::cref(answer));

    bool stopping = false;
    bool resting = false;
    epoll_event events[FRONT_EVENTS_AT_ONCE];
    while (!stopping || !Front.Connections.empty()) {
        const int ready = epoll_wait(Front.Poll, events, FRONT_EVENTS_AT_ONCE, NextWait(resting));
        if (ready < 0 && errno != EINTR) break;
        for (int k = 0; k < ready; k++) {
            const uint64_t tag = events[k].data.u64;
            if (tag == FRONT_TAG_LISTEN && !stopping && !resting) {
                resting = !AcceptSome();
            } else if (tag == FRONT_TAG_WAKE) {
                TakeBackAnswered();
            } else if (tag == FRONT_TAG_STOP && !stopping) {
                // The signal stays pending for the caller to see; the loop
                // stops watching it, the listening socket and the requests
                // not yet whole.
                stopping = true;
                Unwatch(stopSocket);
                close(Front.ListenSocket);
                Front.ListenSocket = -1;
                std::vector<uint64_t> unread;
                for (const auto& [id, connection] : Front.Connections)
                    if (connection.Stage == FRONT_READING) unread.push_back(id);
                for (const uint64_t id : unread) CloseNow(id);
            } else if (tag >= FRONT_FIRST_ID) {
                ReadFrom(tag);
            }
        }
        const Clock::time_point now = Clock::now();
        Expire(now);
        if (resting && !stopping && now >= Front.AcceptAgain) {
            resting = false;
            Watch(Front.ListenSocket, FRONT_TAG_LISTEN);
        }
    }

    {
        std::lock_guard<std::mutex> hold(Front.Lock);
        Front.WorkersEnd = true;
    }
    Front.Ready.notify_all();
    for (std::thread& worker : workers) worker.join();
    if (Front.ListenSocket >= 0) close(Front.ListenSocket);
    Front.ListenSocket = -1;
    close(Front.Wake);
    close(Front.Poll);
    Front.Wake = -1;
    Front.Poll = -1;
    Front.FirstByteDeadlines.clear();
    Front.RequestDeadlines.clear();
    Front.LingerDeadlines.clear();
}
