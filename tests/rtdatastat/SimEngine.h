// A synthetic engine for the live VE analyzer: a VE table E that the ECU holds and a true table
// T = E + D the engine breathes by, with four corners beyond the allowed change. It parks at every
// cell's axis point for a while (jittered inside the cell's centre) and then jumps to the next cell,
// producing the realtime values a wideband-equipped engine would.
#pragma once
#include "common/Containers.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace livetest {

class SimEngine
{
public:
    static constexpr int ROWS = 12;
    static constexpr int COLS = 16;
    static constexpr double LAMBDA_TARGET = 0.9;
    /// Records below this coolant temperature are rejected by the filter "coolant > 60".
    static constexpr double COLD = 40;

    SimEngine()
    {
        for (int c = 0; c < COLS; ++c)
            rpmAxis.push_back(800 + 500 * c);
        for (int r = 0; r < ROWS; ++r)
            loadAxis.push_back(20 + 10 * r);
    }

    /// The table the ECU holds (ECU order: row 0 the lowest load).
    static int E(int r, int c) { return 50 + (60 * (15 * r + 11 * c) + 165) / 330; }
    /// What the engine really needs there; the corners lie 14 away.
    static int D(int r, int c)
    {
        if ((r == 0 || r == ROWS - 1) && (c == 0 || c == COLS - 1))
            return (r + c) % 2 == 0 ? 14 : -14;
        return (3 * r + 5 * c) % 17 - 8;
    }
    static int T(int r, int c) { return E(r, c) + D(r, c); }
    static bool inReach(int r, int c) { return std::abs(D(r, c)) <= 10; }

    /// `perCell` records at every cell, row by row from the lowest load, jittered inside `window` (a
    /// fraction of the half step to the neighbours).
    std::vector<DoubleHash> drive(int perCell, double window, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-window * 0.5, window * 0.5);
        std::normal_distribution<double> noise(0.0, 0.01);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::vector<DoubleHash> records;
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c)
                for (int k = 0; k < perCell; ++k)
                {
                    const double rpm = rpmAxis[size_t(c)] + jitter(random) * 500;
                    const double load = loadAxis[size_t(r)] + jitter(random) * 10;
                    DoubleHash record;
                    record["rpm"] = std::round(rpm);
                    record["map"] = std::round(load);
                    const double e = bilinear(&SimEngine::E, record["rpm"], record["map"]);
                    const double t = bilinear(&SimEngine::T, record["rpm"], record["map"]);
                    record["veCurr"] = e;
                    record["lambdaTarget"] = LAMBDA_TARGET;
                    record["lambda"] = LAMBDA_TARGET * t / e * (1 + noise(random));
                    record["coolant"] = chance(random) < 0.05 ? COLD : 85;
                    records.push_back(record);
                }
        return records;
    }

    std::vector<int> rpmAxis;
    std::vector<int> loadAxis;

private:
    double bilinear(int (*table)(int, int), double rpm, double load) const
    {
        auto locate = [](const std::vector<int>& axis, double v, int& i, double& f) {
            i = 0;
            while (i < int(axis.size()) - 2 && v > axis[size_t(i + 1)])
                ++i;
            f = std::clamp((v - axis[size_t(i)]) / double(axis[size_t(i + 1)] - axis[size_t(i)]), 0.0, 1.0);
        };
        int c, r;
        double fc, fr;
        locate(rpmAxis, rpm, c, fc);
        locate(loadAxis, load, r, fr);
        const double low = table(r, c) + fc * (table(r, c + 1) - table(r, c));
        const double high = table(r + 1, c) + fc * (table(r + 1, c + 1) - table(r + 1, c));
        return low + fr * (high - low);
    }
};

} // namespace livetest
