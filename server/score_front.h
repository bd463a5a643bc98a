// The score server's front door: the listening socket, one thread that
// watches every connection (epoll, non-blocking sockets) and a fixed pool of
// workers. The event loop accepts connections, holds them under the limits
// (in all, per client address, a wait for the first byte and one for the
// whole request) and reads each request: its head, then its body when the
// head gives a Content-Length. The game's client ends its request lines and
// headers with a bare LF and follows the blank line with a CR LF, which
// httplib refuses, so the loop mends the head's line ends to CR LF. Only a
// whole request goes to the workers, in turns by client address, so a flood
// from one address cannot starve another; a worker hands httplib a stream
// that reads the mended head and the body and writes to the connection, and
// httplib does all of the HTTP: the request line, headers, query, routing
// and answer. After the answer the connection goes back to the loop, which
// reads what the client still sends for a second and closes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The longest request head, blank line included, and the longest body.
constexpr size_t FRONT_HEAD_MAX = 8192;
constexpr size_t FRONT_BODY_MAX = 65536;
// How long an answer may wait for the connection to take more bytes.
constexpr int FRONT_WRITE_WAIT_MS = 5000;
// How long a closing connection is read from, so that what the client still
// sends does not turn the close into a reset that loses the answer.
constexpr int FRONT_LINGER_MS = 1000;
// The limits' defaults (the command line changes them).
constexpr int FRONT_MAX_CONNECTIONS = 10000;
constexpr int FRONT_CONNECTIONS_PER_ADDRESS = 32;
constexpr double FRONT_FIRST_BYTE_WAIT_S = 5;
constexpr double FRONT_REQUEST_WAIT_S = 10;
// Workers answering requests at once: enough for handlers that wait on the
// database and for logins that queue for the password hashing.
constexpr int FRONT_WORKERS = 32;
// Descriptors kept beside the connections for the database, the log and the
// rest; a descriptor limit of less than twice this keeps half of it.
constexpr int FRONT_SPARE_DESCRIPTORS = 64;
// What a refusal over a cap tells the client to wait, in seconds.
constexpr int FRONT_RETRY_AFTER_S = 5;
// When accepting fails for want of descriptors or memory, the listening
// socket rests this long, doubling up to the longest while it lasts.
constexpr int FRONT_ACCEPT_REST_MS = 100;
constexpr int FRONT_ACCEPT_REST_MAX_MS = 1000;

// How a request head read ended.
enum HeadResult { HEAD_COMPLETE, HEAD_PARTIAL, HEAD_LINE_TOO_LONG, HEAD_TOO_LONG };

// Where a connection stands with the loop.
enum FrontStage { FRONT_READING, FRONT_ANSWERING, FRONT_CLOSING };

using FrontClock = std::chrono::steady_clock;

// One connection as the loop keeps it.
struct FrontConnection {
    int Socket = -1;
    std::string Address;  // the client's, numeric
    int Port = 0;
    FrontStage Stage = FRONT_READING;
    std::string Bytes;       // read so far
    std::string Head;        // the mended head, once complete
    size_t HeadEnd = 0;      // where the body starts in Bytes
    size_t BodyLength = 0;   // from Content-Length
    bool HeadDone = false;
};

// A whole request on its way to a worker.
struct FrontRequest {
    uint64_t Id = 0;
    int Socket = -1;
    std::string Address;  // the client's: behind a trusted proxy, the one it names
    int Port = 0;
    std::string Bytes;  // the mended head, then the body
};

// A connection's deadline; one queue per kind, each in the order they fall.
struct FrontDeadline {
    FrontClock::time_point When;
    uint64_t Id = 0;
};

struct FrontState {
    int ListenSocket = -1;
    // The limits, from the command line.
    int MaxConnections = FRONT_MAX_CONNECTIONS;
    int ConnectionsPerAddress = FRONT_CONNECTIONS_PER_ADDRESS;
    double FirstByteWait = FRONT_FIRST_BYTE_WAIT_S;
    double RequestWait = FRONT_REQUEST_WAIT_S;
    // Proxies whose connections the per-address cap spares, as the front
    // shows addresses (an IPv4-mapped IPv6 address as IPv4).
    std::vector<std::string> TrustedProxies;
    // Connections held at most: MaxConnections, or fewer when the descriptor
    // limit cannot give that many (HoldDescriptors).
    int Held = FRONT_MAX_CONNECTIONS;

    // The loop's own, touched by its thread alone.
    int Poll = -1;  // the epoll descriptor
    uint64_t NextId = 0;
    std::unordered_map<uint64_t, FrontConnection> Connections;
    std::unordered_map<std::string, int> PerAddress;
    std::deque<FrontDeadline> FirstByteDeadlines, RequestDeadlines, LingerDeadlines;
    int AcceptRestMs = 0;  // 0 while accepting
    FrontClock::time_point AcceptAgain;

    // Shared with the workers, under Lock.
    std::mutex Lock;
    std::condition_variable Ready;
    std::map<std::string, std::deque<FrontRequest>> Waiting;  // by client address
    std::deque<std::string> Turns;  // addresses with requests waiting, in turn
    std::vector<uint64_t> Answered;  // connections handed back to the loop
    bool WorkersEnd = false;
    int Wake = -1;  // an eventfd the workers write to when they hand one back
};

extern FrontState Front;

// Opens the listening socket on "ADDR:PORT" (an IPv4 or bracketed IPv6
// address or a host name; port 0 takes a free port). "" on success, else
// why not; `bound` is the address and port it listens on.
std::string OpenFront(const std::string& listen, std::string& bound);

// Raises the soft descriptor limit toward what Front.MaxConnections needs and
// sets Front.Held; "" when it holds them all, else a line that says how
// many connections it will hold.
std::string HoldDescriptors();

// Adds a proxy's numeric address to Front.TrustedProxies as the front shows
// addresses; "" on success, else why not.
std::string TrustProxy(const std::string& address);

// Answers connections with `answer`, on the workers, until `stopSocket`
// turns readable; then stops accepting, closes the connections whose
// requests are not whole, answers those read and returns.
void RunFront(int stopSocket, const std::function<void(httplib::Stream&)>& answer);

// The head at the start of `bytes`: HEAD_COMPLETE with `head` its lines ended
// by CR LF and the blank line after them (and `used`, when given, the bytes
// it took), HEAD_PARTIAL while the blank line has not come, or what is too
// long. Empty lines before the request line are skipped.
HeadResult MendHead(const std::string& bytes, std::string& head, size_t* used = nullptr);
