#pragma once

#include "Measure.h"

#include <string>
#include <vector>

// Unit conversions and the summaries the table prints.
namespace bench {

double toMs(Ns ns);
double kibToMib(long long kib);
// The median of a non-empty set of samples.
double median(std::vector<double> values);
// "median [min-max]", or "n/a" with no samples.
std::string summary(const std::vector<double> &values, int decimals);

} // namespace bench
