// What every benchmark program shares: timing a piece of work against its reference in the
// same run, peak memory, and the report lines scripts/bench collects.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// The median wall time of repeats runs of work, in milliseconds.
template <class Work> double MedianMs(int repeats, Work work) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "<name>: ratio X (A ms vs B ms)"; times below a millisecond are shown in microseconds.
inline void Report(const std::string& name, double oursMs, double referenceMs) {
    const bool micro = referenceMs < 1.0;
    const double scale = micro ? 1000.0 : 1.0;
    std::printf("%s: ratio %.1f (%.*f %s vs %.*f %s)\n", name.c_str(), oursMs / referenceMs,
                micro ? 2 : 1, oursMs * scale, micro ? "us" : "ms", micro ? 2 : 1,
                referenceMs * scale, micro ? "us" : "ms");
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
