// The score service's answers, on cpp-httplib: the login, the submission and
// the table file, under "/pointbox/" with one or two leading slashes. Bodies
// never hold a blank line, since the game's client takes the body to end at
// the first one. Leans on the request decoders, the logins and the store.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

// The most message lines a login answer carries; the client shows no more.
constexpr size_t SERVICE_MESSAGE_LINES_MAX = 19;
// Runs in a table file.
constexpr int SERVICE_TABLE_RUNS = 30;

struct ServiceState {
    // The message lines sent after a good login, none of them empty.
    std::vector<std::string> MessageLines;
};

extern ServiceState Service;

// httplib's server with its routes, answering requests that the front door
// has already read from the connection.
class ScoreHttp : public httplib::Server {
public:
    ScoreHttp();
    // Answers one request read from `stream`; the connection closes after it.
    void AnswerOne(httplib::Stream& stream);
};

// A route's handler that counts its answer under `route` for the metrics.
httplib::Server::Handler CountedRoute(const char* route, void (*handle)(const httplib::Request&, httplib::Response&));

// Reads the message lines from a text file, skipping empty lines and keeping
// the first 19; "" on success, else why the file cannot be read.
std::string ReadMessageLines(const std::string& path);
