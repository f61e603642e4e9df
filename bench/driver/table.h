#pragma once
// The results of a run: each figure measured for the subject (the agent) and its floor, run by
// run side by side, printed as one table of medians, spreads and the ratio.
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string name;
    std::string unit;  // "ms", "KiB", "per 10 s"
    std::vector<double> subject;
    std::vector<double> floor;
    std::string note;  // what the figure could not give, for the reader
};

// The median of the values; 0 for none.
double Median(std::vector<double> values);

// Prints the table: for agent and floor the median and the spread (lowest to highest of the
// runs), and the ratio as the median of the per-run ratios with its own spread.
void PrintTable(const std::vector<Figure>& figures);

}  // namespace bench
