// Figures of repeated timings, for the benchmarks that compare the client with a bare anchor.
#pragma once

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> ioTimes)
{
    std::sort(ioTimes.begin(), ioTimes.end());
    return ioTimes[ioTimes.size() / 2];
}

inline double Least(const std::vector<double>& inTimes)
{
    return *std::min_element(inTimes.begin(), inTimes.end());
}
