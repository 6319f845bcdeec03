/*
 * Parses a text log of frames into rows and reduces rows or plain values to single numbers.
 * ReadFrameLog supplies the rows, and RowsWhere narrows them by one count, looked up through
 * FrameRow::Count. RatePerSecond compares only the first and last row, so it needs them in time
 * order.
 */
#include "room/FrameLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

namespace qm::bench {

int64_t FrameRow::Count(std::string_view name, int64_t missing) const {
    // The first match wins if a name was noted twice.
    for (const auto& [known, value] : counts) {
        if (known == name) return value;
    }
    return missing;
}

std::optional<std::vector<FrameRow>> ReadFrameLog(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::vector<FrameRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        FrameRow row;
        if (!(words >> row.start >> row.cpuMs >> row.leftOutMs)) break;
        std::string word;
        bool whole = true;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos || equals == 0) {
                whole = false;
                break;
            }
            char* end = nullptr;
            const long long value = std::strtoll(word.c_str() + equals + 1, &end, 10);
            // Refuses a value without digits ("hits=") and one with anything after them
            // ("hits=12x").
            if (end == word.c_str() + equals + 1 || *end != '\0') {
                whole = false;
                break;
            }
            row.counts.emplace_back(word.substr(0, equals), value);
        }
        // A half-read row is dropped whole; the rows before it are still returned.
        if (!whole) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FrameRow> RowsWhere(std::span<const FrameRow> rows, std::string_view name, int64_t value) {
    std::vector<FrameRow> chosen;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(chosen),
                 [&](const FrameRow& row) { return row.Count(name) == value; });
    return chosen;
}

double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank, without interpolation: 50 values at 0.99 give 49.5, rounded up to 50, so index
    // 49. A share of 0 gives rank 0, raised to 1 for the smallest value.
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size()));
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(std::max(rank, 1.0)) - 1);
    return values[index];
}

double Mean(std::span<const double> values) {
    if (values.empty()) return 0.0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double Largest(std::span<const double> values) {
    if (values.empty()) return 0.0;
    return *std::max_element(values.begin(), values.end());
}

double RatePerSecond(std::span<const FrameRow> rows, std::string_view name) {
    if (rows.size() < 2) return 0.0;
    const double span = rows.back().start - rows.front().start;
    if (!(span > 0.0)) return 0.0;
    // A total of 1000 at 2 s and 4000 at 5 s gives 1000 a second. A row without the name counts as
    // 0.
    return static_cast<double>(rows.back().Count(name, 0) - rows.front().Count(name, 0)) / span;
}

}  // namespace qm::bench
