// The score server's own figures for an operator, in Prometheus's text
// format: requests by route and status with a latency histogram, runs
// stored, logins by result, database errors and open connections, and the
// front door's connections and refusals. Counted by the front, the service
// and the store where things happen, read by GET /metrics.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// The latency histogram's upper bounds, in seconds.
constexpr std::array<double, 10> METRICS_LATENCY_BOUNDS = {0.001, 0.0025, 0.005, 0.01, 0.025,
                                                           0.05,  0.1,    0.25,  1.0,  5.0};

// A login's result as the metrics name it (LoginResult's order).
constexpr std::array<const char*, 8> METRICS_LOGIN_RESULTS = {
    "registered", "known", "wrong", "limited", "failed", "address_limited", "registrations_limited", "name_refused"};

struct MetricsState {
    std::mutex Lock;
    std::map<std::pair<std::string, int>, int64_t> Requests;  // by route and status
    std::array<int64_t, METRICS_LATENCY_BOUNDS.size()> LatencyBuckets{};  // not cumulative
    int64_t LatencyCount = 0;
    double LatencySum = 0;
    int64_t RunsStored = 0;
    std::array<int64_t, METRICS_LOGIN_RESULTS.size()> Logins{};
    int64_t DatabaseErrors = 0;
    int64_t FrontConnections = 0;
    std::array<int64_t, 2> FrontRefused{};  // over the cap in all, over one address's
    int64_t FrontTimedOut = 0;   // requests not whole by their deadline (408)
    int64_t FrontCutShort = 0;   // bodies the client ended early (400)
};

extern MetricsState Metrics;

void CountRequest(const std::string& route, int status, double seconds);
void CountLogin(int result);
void CountRunStored();
void CountDatabaseError();
// A connection the front opened (1) or closed (-1).
void CountFrontConnection(int change);
void CountFrontRefused(bool perAddress);
void CountFrontTimedOut();
void CountFrontCutShort();
// Every figure as a Prometheus text page; `connections` is the store's now.
std::string MetricsText(int connections);
