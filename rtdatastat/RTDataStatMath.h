// RTDataStatMath: the normal density curve fitted to a cell's values for the distribution window.
#pragma once

#include <vector>

class RTDataStatMath
{
public:
    /// `points` densities of N(mean, sigma) from lo in steps of (hi - lo) / points into `densities`;
    /// returns the largest. A sigma that is not a positive number, or lo equal to hi, gives no densities
    /// and 0.
    static double NormalDistribution(double mean, double sigma, double lo, double hi, unsigned points,
                                     std::vector<double>& densities);
    /// The density at x; 0 when sigma is not a positive number.
    static double pdf(double x, double mean, double sigma);
};
