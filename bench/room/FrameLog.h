#pragma once
// One process's frame figures as the game writes them with "-frameFigures": a line a frame, the
// frame's start on the monotonic clock, its main-thread CPU time, the part of it left out (the
// drawing), and the counts the game noted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::bench {

struct FrameRow {
    double start = 0.0;      // s, monotonic clock
    double cpuMs = 0.0;      // main thread, whole frame
    double leftOutMs = 0.0;  // of which spent drawing
    std::vector<std::pair<std::string, int64_t>> counts;

    double KeptMs() const { return cpuMs - leftOutMs; }
    // The count, or `missing` when the frame did not note it.
    int64_t Count(std::string_view name, int64_t missing = -1) const;
};

// The rows of the file; none when it cannot be read. A line that does not parse (a process killed
// while writing it) ends the rows.
std::optional<std::vector<FrameRow>> ReadFrameLog(const std::filesystem::path& file);

// The rows whose count of `name` is `value`.
std::vector<FrameRow> RowsWhere(std::span<const FrameRow> rows, std::string_view name, int64_t value);

// Of the values: the smallest at or above the share `q` (0..1) of them, their mean, their largest; 0
// for none.
double Percentile(std::vector<double> values, double q);
double Mean(std::span<const double> values);
double Largest(std::span<const double> values);

// How much a running total grew a second across the rows (first to last); 0 when they span no time.
double RatePerSecond(std::span<const FrameRow> rows, std::string_view name);

}  // namespace qm::bench
