// The score server's front door: the listening socket and one short-lived
// thread per connection. The game's client ends its request lines and
// headers with a bare LF and follows the blank line with a CR LF, which
// httplib refuses, so the front reads the request head itself (at most 8 KiB
// within 5 seconds), mends its line ends to CR LF and hands httplib a stream
// that reads the mended head and writes to the connection. httplib then does
// all of the HTTP: the request line, headers, query, routing and answer.
// Requests carry no body here: nothing after the head reaches httplib, so a
// request whose method expects a body finds none and is refused.
#pragma once

#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <vector>

// The longest request head, blank line included, and how long it may take.
constexpr size_t FRONT_HEAD_MAX = 8192;
constexpr int FRONT_HEAD_WAIT_MS = 5000;
// How long an answer may wait for the connection to take more bytes.
constexpr int FRONT_WRITE_WAIT_MS = 5000;
// Connections answered at once; one more is refused with 503.
constexpr int FRONT_CONNECTIONS_MAX = 128;

// How a request head read ended.
enum HeadResult { HEAD_COMPLETE, HEAD_PARTIAL, HEAD_LINE_TOO_LONG, HEAD_TOO_LONG, HEAD_TOO_SLOW, HEAD_CLOSED };

struct FrontState {
    int ListenSocket = -1;
    // The proxies (numeric addresses) whose X-Forwarded-For names the client.
    std::vector<std::string> TrustedProxies;
    std::mutex Lock;
    int Connections = 0;
    std::condition_variable ConnectionEnded;
};

extern FrontState Front;

// Opens the listening socket on "ADDR:PORT" (an IPv4 or bracketed IPv6
// address or a host name; port 0 takes a free port). "" on success, else
// why not; `bound` is the address and port it listens on.
std::string OpenFront(const std::string& listen, std::string& bound);

// Answers connections with `answer` until `stopSocket` turns readable, then
// closes the listening socket and waits for the connections under way.
void RunFront(int stopSocket, const std::function<void(httplib::Stream&)>& answer);

// The head at the start of `bytes`: HEAD_COMPLETE with `head` its lines ended
// by CR LF and the blank line after them, HEAD_PARTIAL while the blank line
// has not come, or what is too long. Empty lines before the request line are
// skipped.
HeadResult MendHead(const std::string& bytes, std::string& head);
