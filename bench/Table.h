#pragma once

#include <string>

namespace bench {

class Results;
struct Options;

// Prints the rows with their goals, median [min-max] of each side and their ratio; returns the
// number of goals missed.
int printTable(const Results &results, const Options &options, double elapsedSeconds);

} // namespace bench
