// The score server as a separate process for tests and the load benchmark:
// started on a free loopback port with a database of the caller's choice,
// its port read from the line it prints once it listens; one of its
// commands run to its end; and a request sent over a raw socket in the game
// client's exact bytes, its answer read until the server closes.
#pragma once

#include "scores/codec.h"
#include "scores/score_record.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

struct ScoreServerProcess {
    pid_t Pid = -1;
    int Port = 0;
    // What the server printed before it listened, or why it did not start.
    std::string Output;
};

// Spawns `program` with `arguments`, its stdout and stderr into a pipe whose
// reading end it answers (-1 when it could not start).
inline int SpawnWithOutput(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid) {
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    return pipeEnds[0];
}

// Runs `program` with `arguments` to its end (at most a minute); its exit
// status, -1 when it did not exit by itself, and everything it printed.
inline int RunToEnd(const std::string& program, const std::vector<std::string>& arguments, std::string& output) {
    pid_t pid = -1;
    const int out = SpawnWithOutput(program, arguments, pid);
    if (out < 0) return -1;
    char buffer[4096];
    pollfd entry{out, POLLIN, 0};
    ssize_t got = 0;
    while (poll(&entry, 1, 60000) > 0 && (got = read(out, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(out);
    int status = 0;
    if (got > 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `program` with `arguments`; its stdout and stderr are read until the
// "listening on" line or its end, the lines joined by LF without the last
// one's. Pid stays -1 when it did not come up.
inline ScoreServerProcess StartScoreServer(const std::string& program, const std::vector<std::string>& arguments) {
    ScoreServerProcess server;
    pid_t pid = -1;
    const int out = SpawnWithOutput(program, arguments, pid);
    if (out < 0) return server;
    // Ten seconds for each line, whole or not.
    const std::string marker = "listening on ";
    char c = 0;
    pollfd entry{out, POLLIN, 0};
    size_t lineStart = 0;
    bool lineEnded = false;
    while (poll(&entry, 1, 10000) > 0 && read(out, &c, 1) == 1) {
        if (c == '\n') {
            if (server.Output.find(marker, lineStart) != std::string::npos) break;
            lineEnded = true;
            continue;
        }
        if (lineEnded) {
            server.Output += '\n';
            lineStart = server.Output.size();
            lineEnded = false;
        }
        server.Output += c;
    }
    close(out);
    const size_t at = server.Output.find(marker);
    const size_t colon = at == std::string::npos ? at : server.Output.find(':', at + marker.size());
    if (colon == std::string::npos) {
        int status = 0;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return server;
    }
    server.Pid = pid;
    server.Port = std::atoi(server.Output.c_str() + colon + 1);
    return server;
}

// Ends the server with `signal` and answers its exit status (-1 when it did
// not exit by itself, as after SIGKILL).
inline int StopScoreServer(ScoreServerProcess& server, int signal = SIGTERM) {
    if (server.Pid < 0) return -1;
    int status = 0;
    kill(server.Pid, signal);
    waitpid(server.Pid, &status, 0);
    server.Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A connection to the server on 127.0.0.1, from the loopback address `from`
// (127.0.0.2 ..., so the server sees another client; nullptr for any);
// `flags` may add SOCK_NONBLOCK, which leaves the connection on its way.
// -1 when none was made.
inline int ConnectToServer(int port, const char* from = nullptr, int flags = 0) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (socket < 0) return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if ((from != nullptr && (inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
                             bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)) ||
        (connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS)) {
        close(socket);
        return -1;
    }
    return socket;
}

// Sends `bytes` to the server on 127.0.0.1 (from `from`, as ConnectToServer
// takes it) and reads until it closes; "" when no connection was made. A
// server silent for ten seconds ends the read.
inline std::string SendToServer(int port, const std::string& bytes, const char* from = nullptr) {
    const int socket = ConnectToServer(port, from);
    if (socket < 0) return "";
    const timeval wait{10, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    std::string answer;
    if (send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = recv(socket, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
    }
    close(socket);
    return answer;
}

// The request the game's client sends for `path` (which begins with "/"),
// byte for byte: LF line ends, a blank line, then CR LF.
inline std::string ClientRequestBytes(const std::string& path) {
    return "GET /" + path + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: TarnThttp/1.0\n\n\r\n";
}

// The status code of a raw answer, 0 when there is none.
inline int AnswerStatus(const std::string& answer) {
    const size_t blank = answer.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(answer.c_str() + blank + 1);
}

// The body of a raw answer, after its head.
inline std::string AnswerBody(const std::string& answer) {
    const size_t blank = answer.find("\r\n\r\n");
    return blank == std::string::npos ? "" : answer.substr(blank + 4);
}

// The credentials' inner layer, as the game's client scrambles them.
inline std::string InnerCredentials(const std::string& name, const std::string& password) {
    return Scramble(name + "|" + password, SCORE_CREDENTIAL_KEY);
}

// The paths of a login and of a submission, as the game's client builds them.
inline std::string LoginPathOf(const std::string& name, const std::string& password) {
    return "/pointbox/login.php?week=266&input=" + Scramble(name + "|" + InnerCredentials(name, password), "");
}
inline std::string SubmissionPathOf(const std::string& name, const std::string& password, const Scores& run) {
    return "/pointbox/scores.php?Week=266&Input=" +
           Scramble(name + "|" + InnerCredentials(name, password) + "|" + RecordText(run), "");
}
