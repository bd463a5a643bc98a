// The metrics under one lock; a page is written from a copy taken under it.
#include "server/score_metrics.h"

#include <cstdio>

// Every counter below lives in this one instance, and Lock guards all of its fields; each Count
// function takes the lock for one small change, and MetricsText takes it only long enough to copy.
MetricsState Metrics;

namespace {

std::string Number(double value) {
    char text[32] = "";
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Writes the HELP and TYPE lines that come before each metric family's samples.
void Heading(std::string& page, const char* name, const char* type, const char* help) {
    page += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void CountRequest(const std::string& route, int status, double seconds) {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    Metrics.Requests[{route, status}]++;
    // Only the first bound at or above `seconds` takes the hit, so the stored buckets are not
    // cumulative; 0.003 lands in the 0.005 bucket. A time over 5 seconds lands in no bucket but
    // still counts in LatencyCount, which the +Inf line reports.
    for (size_t k = 0; k < METRICS_LATENCY_BOUNDS.size(); k++) {
        if (seconds <= METRICS_LATENCY_BOUNDS[k]) {
            Metrics.LatencyBuckets[k]++;
            break;
        }
    }
    Metrics.LatencyCount++;
    Metrics.LatencySum += seconds;
}

void CountLogin(int result) {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    // `result` is a LoginResult whose order matches METRICS_LOGIN_RESULTS; a value outside the
    // array is dropped rather than counted.
    if (result >= 0 && result < static_cast<int>(Metrics.Logins.size())) Metrics.Logins[result]++;
}

void CountRunStored() {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    Metrics.RunsStored++;
}

void CountDatabaseError() {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    Metrics.DatabaseErrors++;
}

void CountFrontConnection(int change) {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    // A gauge: the front passes 1 when it opens a connection and -1 when it closes one.
    Metrics.FrontConnections += change;
}

void CountFrontRefused(bool perAddress) {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    // Index 0 is the cap in all and 1 is the per-address cap, which match the "total" and
    // "address" labels in MetricsText.
    Metrics.FrontRefused[perAddress ? 1 : 0]++;
}

void CountFrontTimedOut() {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    Metrics.FrontTimedOut++;
}

void CountFrontCutShort() {
    std::lock_guard<std::mutex> hold(Metrics.Lock);
    Metrics.FrontCutShort++;
}

std::string MetricsText(int connections) {
    // Copies every figure and unlocks before building any text, so threads that are counting wait
    // only for the copy, not for the string work.
    std::unique_lock<std::mutex> hold(Metrics.Lock);
    const auto requests = Metrics.Requests;
    const auto buckets = Metrics.LatencyBuckets;
    const int64_t count = Metrics.LatencyCount;
    const double sum = Metrics.LatencySum;
    const int64_t runs = Metrics.RunsStored;
    const auto logins = Metrics.Logins;
    const int64_t errors = Metrics.DatabaseErrors;
    const int64_t open = Metrics.FrontConnections;
    const auto refused = Metrics.FrontRefused;
    const int64_t timedOut = Metrics.FrontTimedOut;
    const int64_t cutShort = Metrics.FrontCutShort;
    hold.unlock();

    std::string page;
    Heading(page, "shrew_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& [key, value] : requests)
        page += "shrew_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
                std::to_string(value) + "\n";
    Heading(page, "shrew_request_duration_seconds", "histogram", "Time to answer a request once its head is read.");
    // Running total: each le line counts every hit at or below its bound, as a Prometheus
    // histogram needs. Stored hits 2, 0, 3 are written as 2, 2, 5.
    int64_t below = 0;
    for (size_t k = 0; k < buckets.size(); k++) {
        below += buckets[k];
        page += "shrew_request_duration_seconds_bucket{le=\"" + Number(METRICS_LATENCY_BOUNDS[k]) + "\"} " +
                std::to_string(below) + "\n";
    }
    // The +Inf bucket is the full count, so it also takes in requests slower than the last bound.
    page += "shrew_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(count) + "\n";
    page += "shrew_request_duration_seconds_sum " + Number(sum) + "\n";
    page += "shrew_request_duration_seconds_count " + std::to_string(count) + "\n";
    Heading(page, "shrew_runs_stored_total", "counter", "Runs stored (a repeated run is not counted).");
    page += "shrew_runs_stored_total " + std::to_string(runs) + "\n";
    Heading(page, "shrew_logins_total", "counter", "Credential checks, by result.");
    // Each result's label comes from METRICS_LOGIN_RESULTS at the same index as its counter.
    for (size_t k = 0; k < logins.size(); k++)
        page += std::string("shrew_logins_total{result=\"") + METRICS_LOGIN_RESULTS[k] + "\"} " +
                std::to_string(logins[k]) + "\n";
    Heading(page, "shrew_database_errors_total", "counter", "Database statements that failed.");
    page += "shrew_database_errors_total " + std::to_string(errors) + "\n";
    Heading(page, "shrew_database_connections", "gauge", "Connections to the database open now.");
    // This gauge is not kept here; the caller passes the store's open connection count.
    page += "shrew_database_connections " + std::to_string(connections) + "\n";
    Heading(page, "shrew_front_connections", "gauge", "Client connections open now.");
    page += "shrew_front_connections " + std::to_string(open) + "\n";
    Heading(page, "shrew_front_refused_total", "counter",
            "Connections refused with 503 over the cap in all or over one address's.");
    page += "shrew_front_refused_total{cap=\"total\"} " + std::to_string(refused[0]) + "\n";
    page += "shrew_front_refused_total{cap=\"address\"} " + std::to_string(refused[1]) + "\n";
    Heading(page, "shrew_front_timed_out_total", "counter", "Requests not whole by their deadline (408).");
    page += "shrew_front_timed_out_total " + std::to_string(timedOut) + "\n";
    Heading(page, "shrew_front_cut_short_total", "counter", "Bodies the client ended before their length (400).");
    page += "shrew_front_cut_short_total " + std::to_string(cutShort) + "\n";
    return page;
}
