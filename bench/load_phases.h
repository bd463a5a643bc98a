// Load on the score server for the benchmarks: clients that each send their
// requests in order, every one on a connection of its own over loopback, all
// of them at once; the figures of such a phase (requests a second, latency
// percentiles) and one line that prints them. Every request is bounded by
// socket time-outs and every phase by a deadline.
#pragma once

#include "tests/score_server_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

constexpr std::chrono::seconds BENCH_PHASE_DEADLINE{120};

using Clock = std::chrono::steady_clock;

struct PhaseFigures {
    int Requests = 0;
    int Failures = 0;     // answers other than the expected
    int Acknowledged = 0; // submissions answered "Stored"
    double Seconds = 0;
    std::vector<double> Latencies;  // milliseconds, sorted
    bool Late = false;

    double PerSecond() const { return Seconds > 0 ? Requests / Seconds : 0; }
    double Percentile(double fraction) const {
        if (Latencies.empty()) return 0;
        return Latencies[std::min(Latencies.size() - 1, static_cast<size_t>(fraction * Latencies.size()))];
    }
};

// One client's requests of a phase, sent in order to `port`; `expect` is the
// start of the body a good answer has.
struct ClientWork {
    int Port = 0;
    std::vector<std::string> Requests;
    std::string Expect;
};

// Runs every client's work at once and gathers the figures.
inline PhaseFigures RunPhase(std::vector<ClientWork>& work) {
    std::vector<PhaseFigures> each(work.size());
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + BENCH_PHASE_DEADLINE;
    std::vector<std::thread> threads;
    for (size_t c = 0; c < work.size(); c++) {
        threads.emplace_back([&work, &each, c, deadline] {
            for (const std::string& request : work[c].Requests) {
                if (Clock::now() > deadline) {
                    each[c].Late = true;
                    return;
                }
                const Clock::time_point sent = Clock::now();
                const std::string answer = SendToServer(work[c].Port, request);
                each[c].Latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                each[c].Requests++;
                const std::string body = AnswerBody(answer);
                if (AnswerStatus(answer) != 200 || body.rfind(work[c].Expect, 0) != 0) each[c].Failures++;
                if (body == "Stored\n") each[c].Acknowledged++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    PhaseFigures all;
    all.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const PhaseFigures& one : each) {
        all.Requests += one.Requests;
        all.Failures += one.Failures;
        all.Acknowledged += one.Acknowledged;
        all.Late = all.Late || one.Late;
        all.Latencies.insert(all.Latencies.end(), one.Latencies.begin(), one.Latencies.end());
    }
    std::sort(all.Latencies.begin(), all.Latencies.end());
    return all;
}

inline void Print(const char* what, const PhaseFigures& figures) {
    std::printf("  %-34s %6d in %6.2f s: %8.0f /s; p50 %7.2f ms, p99 %7.2f ms, max %8.2f ms%s%s\n", what,
                figures.Requests, figures.Seconds, figures.PerSecond(), figures.Percentile(0.50),
                figures.Percentile(0.99), figures.Latencies.empty() ? 0.0 : figures.Latencies.back(),
                figures.Failures > 0 ? " FAILURES" : "", figures.Late ? " (stopped at the deadline)" : "");
}

