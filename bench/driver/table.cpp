/*
 * Turns the measured values of each figure into one printed row. PrintTable pairs subject and
 * floor by index into ratios, then reduces the values and the ratios alike to a median with the
 * lowest and highest; a column without values shows "n/a". The ratio is the median of the ratios,
 * not the ratio of the two medians, so a load that slows both sides of a pair largely cancels out.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace bench {

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    // Sorts the by-value copy, so the caller's list keeps its order, on which the pairing in
    // Ratios depends.
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count averages the middle two: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

std::string Cell(const std::vector<double>& values) {
    if (values.empty()) {
        return "n/a";
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", Median(values), *low, *high);
    return text;
}

// Ratios of the runs that have both figures and a floor above zero.
std::vector<double> Ratios(const Figure& figure) {
    std::vector<double> ratios;
    // Values beyond the shorter list have no partner and are left out: 5 against 3 gives at most 3
    // ratios.
    const std::size_t runs = std::min(figure.subject.size(), figure.floor.size());
    for (std::size_t i = 0; i < runs; ++i) {
        if (figure.floor[i] > 0) {
            ratios.push_back(figure.subject[i] / figure.floor[i]);
        }
    }
    return ratios;
}

}  // namespace

void PrintTable(const std::vector<Figure>& figures) {
    std::printf("%-34s %-9s %4s  %-28s %-28s %s\n", "figure", "unit", "runs",
                "agent median [min-max]", "floor median [min-max]", "ratio median [min-max]");
    for (const Figure& figure : figures) {
        const std::vector<double> ratios = Ratios(figure);
        std::string ratio = "n/a";
        if (!ratios.empty()) {
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            char text[96];
            std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", Median(ratios), *low, *high);
            ratio = text;
        }
        std::printf("%-34s %-9s %4zu  %-28s %-28s %s\n", figure.name.c_str(), figure.unit.c_str(),
                    std::max(figure.subject.size(), figure.floor.size()),
                    Cell(figure.subject).c_str(), Cell(figure.floor).c_str(), ratio.c_str());
        if (!figure.note.empty()) {
            std::printf("    %s\n", figure.note.c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace bench
