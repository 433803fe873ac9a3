// What every benchmark program shares: timing a piece of work against its reference in the
// same run, peak memory, and the report lines scripts/bench collects.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

// The sizes a benchmark of growing sizes runs at: all of them, 10,000 only with --quick, or the
// one given with --cases N.
inline std::vector<int> SizesFromArguments(int argc, char** argv, std::vector<int> all) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--quick")
        return {10000};
    if (option == "--cases" && argc > 2)
        return {std::atoi(argv[2])};
    return all;
}

inline double Median(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Times of ours and of the reference, taken round by round in turn, so that a change of the
// machine's load falls on both; each side's first round warms up and does not count.
struct Rounds {
    std::vector<double> ours, reference;

    double OursMs() const { return Median(ours); }
    double ReferenceMs() const { return Median(reference); }
    double Ratio() const { return OursMs() / ReferenceMs(); }
    // The lowest and the highest ratio of a single round.
    std::pair<double, double> Spread() const {
        double low = 1e300, high = 0;
        for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
            low = std::min(low, ours[i] / reference[i]);
            high = std::max(high, ours[i] / reference[i]);
        }
        return {low, high};
    }
};

// What a piece of work answers when it times only a part of itself (its preparation and its
// tidying up untimed).
struct OwnTime {
    double ms;
};

template <class Work> double TimeMs(Work& work) {
    if constexpr (std::is_same_v<std::invoke_result_t<Work&>, OwnTime>)
        return work().ms;
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// rounds timed rounds of each side, ours first in every round, after one warm-up of each.
template <class Ours, class Reference>
Rounds Alternate(int rounds, Ours ours, Reference reference) {
    Rounds result;
    TimeMs(reference);
    TimeMs(ours);
    for (int i = 0; i < rounds; ++i) {
        result.ours.push_back(TimeMs(ours));
        result.reference.push_back(TimeMs(reference));
    }
    return result;
}

inline std::string FormatMs(double ms, bool micro) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", micro ? 2 : 1, micro ? ms * 1000.0 : ms,
                  micro ? "us" : "ms");
    return text;
}

// "<name>: ratio X (A ms vs B ms)"; times below a millisecond are shown in microseconds.
inline void Report(const std::string& name, double oursMs, double referenceMs) {
    const bool micro = referenceMs < 1.0;
    std::printf("%s: ratio %.1f (%s vs %s)\n", name.c_str(), oursMs / referenceMs,
                FormatMs(oursMs, micro).c_str(), FormatMs(referenceMs, micro).c_str());
    std::fflush(stdout);
}

// "<name>: ratio X (A ms vs B ms) spread L-H": the medians and the single rounds' ratios.
inline void Report(const std::string& name, const Rounds& rounds) {
    const bool micro = rounds.ReferenceMs() < 1.0;
    const auto [low, high] = rounds.Spread();
    std::printf("%s: ratio %.1f (%s vs %s) spread %.1f-%.1f\n", name.c_str(), rounds.Ratio(),
                FormatMs(rounds.OursMs(), micro).c_str(),
                FormatMs(rounds.ReferenceMs(), micro).c_str(), low, high);
    std::fflush(stdout);
}

// The peak resident memory since the last reset, in MiB (Linux: VmHWM, reset by clear_refs).
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}
inline void ReportMemory(const std::string& name, double peakMiB) {
    std::printf("%s-memory: %.1f MiB\n", name.c_str(), peakMiB);
    std::fflush(stdout);
}

} // namespace bench
