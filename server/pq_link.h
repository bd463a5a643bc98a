// A small wrapper around libpq: connections and results that free
// themselves, a connect that gives up after a few seconds, and one
// statement run with its parameters as text. The PostgreSQL engine and the
// tests that make their own databases use it.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

// How long a connection attempt may take, and how long sent data may go
// unacknowledged on a TCP connection before it counts as broken (so a
// database cut off by the network fails statements instead of hanging
// them), unless the URI says otherwise.
inline const char* const PQ_CONNECT_TIMEOUT_SECONDS = "5";
inline const char* const PQ_TCP_USER_TIMEOUT_MS = "10000";
inline const char* const PQ_CLIENT_ENCODING = "LATIN1";

struct PqConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using PqConnection = std::unique_ptr<PGconn, PqConnectionCloser>;

struct PqResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PqResult = std::unique_ptr<PGresult, PqResultCloser>;

// libpq's message without its line breaks, for a one-line report.
inline std::string PqOneLine(const char* message) {
    std::string line = message != nullptr ? message : "";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Connects to a libpq connection URI; null and `error` set when it fails.
inline PqConnection PqConnect(const std::string& uri, std::string& error) {
    // The URI's own settings come after the time-out, so they win over it.
    // Names are the game's Latin-1 bytes: the connection speaks Latin-1 and
    // the database converts them to its own encoding and back.
    const char* keys[] = {"connect_timeout", "tcp_user_timeout", "client_encoding", "dbname", nullptr};
    const char* values[] = {PQ_CONNECT_TIMEOUT_SECONDS, PQ_TCP_USER_TIMEOUT_MS, PQ_CLIENT_ENCODING, uri.c_str(), nullptr};
    PqConnection connection(PQconnectdbParams(keys, values, 1));
    if (connection && PQstatus(connection.get()) == CONNECTION_OK) {
        // Notices ("relation already exists, skipping") are no failures and stay quiet.
        PQsetNoticeProcessor(connection.get(), [](void*, const char*) {}, nullptr);
        return connection;
    }
    error = connection ? PqOneLine(PQerrorMessage(connection.get())) : "out of memory";
    return nullptr;
}

// Runs `sql` with its $1, $2, ... from `parameters` (as text).
inline PqResult PqRun(PGconn* connection, const std::string& sql, const std::vector<std::string>& parameters) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    return PqResult(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0));
}

// Whether a statement's result is a success.
inline bool PqSucceeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}
