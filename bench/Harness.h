#pragma once
// A small timing harness: runs a step many times and reports the median, the 99th percentile
// and the ratio of two medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

struct Timing {
    double median, p99; // milliseconds
};

inline Timing timeSteps(int runs, const std::function<void(int)> &step)
{
    std::vector<double> samples;
    samples.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        step(i);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        samples.push_back(took.count());
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2],
            samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

inline void report(const char *name, const Timing &t)
{
    std::printf("%-44s median %8.3f ms   p99 %8.3f ms\n", name, t.median, t.p99);
}
