// A small server on a free loopback port, run by a thread of the test: it
// takes connections one after another, reads each request whole (up to the
// CR LF that ends the client's last line) and answers as the test's handler
// says: a reply, silence, an endless stream, or a byte now and then. It keeps
// every request's bytes for the test to check.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PeerReply {
    enum Kind { ANSWER, SILENT, ENDLESS, TRICKLE };
    Kind kind = ANSWER;
    std::string bytes;  // sent (ANSWER), then the connection is closed
};

class LoopbackPeer {
public:
    using Handler = std::function<PeerReply(const std::string& request)>;

    explicit LoopbackPeer(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackPeer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return port_; }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> hold(mutex_);
        return requests_;
    }

    // A port nothing listens on: bound for a moment, then let go.
    static int ClosedPort() {
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        close(probe);
        return ntohs(address.sin_port);
    }

private:
    static bool Readable(int fd, int ms) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, ms) > 0;
    }

    // The client's requests end in CR LF after a blank line (GET), or after
    // the body of a POST.
    static bool Complete(const std::string& request) {
        return request.size() >= 2 && request.compare(request.size() - 2, 2, "\r\n") == 0 &&
               request.find("\n\n") != std::string::npos;
    }

    void Serve() {
        while (!stop_) {
            if (!Readable(listener_, 20)) continue;
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            std::string request;
            char chunk[4096];
            while (!Complete(request) && Readable(connection, 2000)) {
                const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
                if (got <= 0) break;
                request.append(chunk, static_cast<size_t>(got));
            }
            {
                std::lock_guard<std::mutex> hold(mutex_);
                requests_.push_back(request);
            }
            Answer(connection, handler_(request));
            close(connection);
        }
    }

    // Sends as the reply asks until it is done, the client has gone or the test ends.
    void Answer(int connection, const PeerReply& reply) {
        const std::string block(1024, 'x');
        while (!stop_) {
            switch (reply.kind) {
            case PeerReply::ANSWER:
                send(connection, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
                return;
            case PeerReply::SILENT:
                break;
            case PeerReply::ENDLESS:
                if (send(connection, block.data(), block.size(), MSG_NOSIGNAL) < 0) return;
                break;
            case PeerReply::TRICKLE:
                if (send(connection, "y", 1, MSG_NOSIGNAL) < 0) return;
                break;
            }
            // The client closing its end ends the wait.
            char probe = 0;
            if (Readable(connection, reply.kind == PeerReply::ENDLESS ? 1 : 50) &&
                recv(connection, &probe, 1, MSG_DONTWAIT) == 0)
                return;
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
