// Year-to-year statistics of a stored output variable over the full calendar years of a run: of a
// month's total and of the value of one day of the year.
#include <algorithm>
#include <string>
#include <vector>

#include "model/routines.h"
#include "model/storage.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"

namespace model {

namespace {

// Fewer full years than this give no statistics at all.
constexpr int kMinStatYears = 10;

bool KnownStatistic(int statistic) {
    return statistic >= stMean && statistic <= stMin;
}

// The percentage of each percentile selector, stP95 to stP5.
constexpr int kPercentOf[] = {95, 90, 75, 50, 25, 10, 5};

// The selector must be known and the samples not empty.
Single Statistic(std::vector<double>& samples, int statistic) {
    if (statistic == stMean) {
        Extended sum = 0;
        for (double s : samples) sum += s;
        return static_cast<Single>(sum / static_cast<Extended>(samples.size()));
    }
    if (statistic == stMax) return static_cast<Single>(*std::max_element(samples.begin(), samples.end()));
    if (statistic == stMin) return static_cast<Single>(*std::min_element(samples.begin(), samples.end()));
    return Percentile(samples.data(), static_cast<int>(samples.size()) - 1, kPercentOf[statistic - stP95]);
}

}  // namespace

std::vector<double> TSt_data::MonthSamples(int ItemNo, int SubItemNo, int month) const {
    if (month < 1 || month > 12) throw rtl::ERangeError("Month " + std::to_string(month) + " outside 1..12");
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(FDates.NoYrs_full));
    for (int y = FDates.yr_start_full; y <= FDates.yr_end_full; ++y) {
        int first = 1;
        for (int m = 1; m < month; ++m) first += rtl::MonthDays(y, m);
        const int last = first + rtl::MonthDays(y, month) - 1;
        Extended sum = 0;
        for (int d = first; d <= last; ++d) sum += Getx(ItemNo, SubItemNo, y, d);
        samples.push_back(static_cast<double>(sum));
    }
    return samples;
}

std::vector<double> TSt_data::DaySamples(int ItemNo, int SubItemNo, int day) const {
    if (day < 1 || day > kDaysOfYear)
        throw rtl::ERangeError("Day of year " + std::to_string(day) + " outside 1..366");
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(FDates.NoYrs_full));
    for (int y = FDates.yr_start_full; y <= FDates.yr_end_full; ++y)
        samples.push_back(Getx(ItemNo, SubItemNo, y, day));
    return samples;
}

Single TSt_data::GetStats_mn(int ItemNo, int SubItemNo, int month, int statistic) const {
    if (FDates.NoYrs_full < kMinStatYears || !KnownStatistic(statistic)) return 0;
    std::vector<double> samples = MonthSamples(ItemNo, SubItemNo, month);
    return Statistic(samples, statistic);
}

Single TSt_data::GetStats_doy(int ItemNo, int SubItemNo, int day, int statistic) const {
    if (FDates.NoYrs_full < kMinStatYears || !KnownStatistic(statistic)) return 0;
    std::vector<double> samples = DaySamples(ItemNo, SubItemNo, day);
    return Statistic(samples, statistic);
}

}  // namespace model
