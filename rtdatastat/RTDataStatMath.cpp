/*
 * Computes normal density values with Boost, for one point or for a row of evenly spaced points.
 * Unusable parameters, and exceptions thrown by Boost, give 0 instead of reaching the caller.
 */
#include "rtdatastat/RTDataStatMath.h"

#include <boost/math/distributions/normal.hpp>

#include <cmath>
#include <stdexcept>

namespace {
// The comparison also refuses a sigma of 0, which equal sample values produce.
bool usable(double mean, double sigma)
{
    return std::isfinite(mean) && std::isfinite(sigma) && sigma > 0;
}
} // namespace

double RTDataStatMath::pdf(double x, double mean, double sigma)
{
    if (!usable(mean, sigma) || !std::isfinite(x))
        return 0;
    try
    {
        return boost::math::pdf(boost::math::normal_distribution<double>(mean, sigma), x);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

double RTDataStatMath::NormalDistribution(double mean, double sigma, double lo, double hi, unsigned points,
                                          std::vector<double>& densities)
{
    densities.clear();
    if (!usable(mean, sigma) || !std::isfinite(lo) || !std::isfinite(hi) || lo == hi || points == 0)
        return 0;
    double peak = 0;
    try
    {
        const boost::math::normal_distribution<double> dist(mean, sigma);
        // The end point hi is not sampled: 0 to 10 with 5 points gives 0, 2, 4, 6 and 8.
        const double step = (hi - lo) / points;
        double x = lo;
        for (unsigned i = 0; i < points; ++i, x += step)
        {
            const double d = boost::math::pdf(dist, x);
            densities.push_back(d);
            if (d > peak)
                peak = d;
        }
    }
    catch (const std::exception&)
    {
        // Drops a half-filled curve, so a return of 0 after an error comes with no densities.
        densities.clear();
        return 0;
    }
    return peak;
}
