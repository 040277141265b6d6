// The Boost accumulator set behind one cell of an AccSetMatrix: 30 density bins and a cache of 50.
#pragma once

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/sum.hpp>
#include <boost/accumulators/statistics/weighted_density.hpp>
#include <boost/accumulators/statistics/weighted_mean.hpp>
#include <boost/accumulators/statistics/weighted_variance.hpp>

namespace accset {
namespace ba = boost::accumulators;
using Features =
    ba::stats<ba::tag::count, ba::tag::min, ba::tag::max, ba::tag::weighted_sum, ba::tag::sum_of_weights,
              ba::tag::weighted_mean, ba::tag::weighted_variance, ba::tag::weighted_density>;
using Base = ba::accumulator_set<double, Features, double>;
// Number of equal-width bins between the lowest and the highest cached value.
constexpr int DensityBins = 30;
// Boost sets the range of the density bins from this many first samples; a later sample outside
// that range lands in the underflow or overflow bin.
constexpr int DensityCache = 50;
} // namespace accset

// Being a struct and not an alias, it can be forward declared in AccSetMatrix.h, which keeps the
// Boost headers away from that header's users.
struct AccSet : accset::Base
{
    // The density needs both sizes at construction; giving them here lets a cell be made without
    // arguments.
    AccSet()
        : accset::Base(accset::ba::tag::weighted_density::num_bins = accset::DensityBins,
                       accset::ba::tag::weighted_density::cache_size = accset::DensityCache)
    {
    }
    const accset::Base& base() const { return *this; }
};
