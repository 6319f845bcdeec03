#pragma once
// The time-ordered history of one stream of timed records: a remote player's poses, a held item's
// blade samples, a prop's motion. It answers what the value was at a time by clamping to the
// oldest record, interpolating between neighbours or running on past the newest by a bounded
// amount. Records are small values: they are copied in and out, never shared.
//
// The owners bound the history with Prune; nothing else drops records.

#include <cassert>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "game/net/records/TimedSample.h"

namespace qm {

// The buffer keeps records by value and hands out zeroed ones on a miss.
template <class T>
concept BufferedSample = ITimedSample<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>;

template <BufferedSample T>
class SnapshotBuffer {
public:
    // Below this spacing of the last two records there is no step to run on along (s).
    static constexpr double k_MinExtrapolationStep = 1e-6;
    // Below this spacing of two neighbours the later one stands for both (s).
    static constexpr double k_MinInterpolationStep = 1e-9;

    // `capacity` is a hint; the buffer grows past it.
    explicit SnapshotBuffer(size_t capacity = 0) { m_Items.reserve(capacity); }

    int Count() const { return static_cast<int>(m_Items.size()); }
    bool HasData() const { return !m_Items.empty(); }

    // These three need a record at the index: callers test HasData or Count first.
    T Item(int index) const {
        assert(index >= 0 && index < Count());
        return m_Items[static_cast<size_t>(index)];
    }
    T Oldest() const { return Item(0); }
    T Latest() const { return Item(Count() - 1); }

    void Clear() { m_Items.clear(); }

    // False, and no change, when a record with exactly this time is already stored, or when the
    // time is not a number: such a record has no place in the order and would break every search.
    bool Add(const T& sample) {
        const double time = sample.Time();
        if (std::isnan(time)) return false;
        if (m_Items.empty() || time > TimeAt(Count() - 1)) {
            m_Items.push_back(sample);
            return true;
        }
        const int at = FirstIndexAtOrAfter(time);
        if (at < Count() && TimeAt(at) == time) return false;
        m_Items.insert(m_Items.begin() + at, sample);
        return true;
    }

    // Drops the records older than `time` except the newest of them, which stays as the left
    // neighbour for sampling at the cut. Two records always remain.
    void Prune(double time) {
        int drop = 0;
        while (drop < Count() - 2 && TimeAt(drop + 1) < time) ++drop;
        if (drop > 0) m_Items.erase(m_Items.begin(), m_Items.begin() + drop);
    }

    // The smallest index whose time is at least `time`, or Count when there is none.
    int FirstIndexAtOrAfter(double time) const {
        int lo = 0;
        int hi = Count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (time > TimeAt(mid)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // The smallest index whose time is greater than `time`, or Count when there is none.
    int FirstIndexAfter(double time) const {
        int lo = 0;
        int hi = Count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (time >= TimeAt(mid)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // The value at server time `time`: the oldest record before the span (never run backwards),
    // an interpolation inside it, and past the newest a run along the last step of at most
    // `maxExtrapolation` seconds. False, with a zeroed result, when empty or when `time` is not a
    // number (a peer's stamp can be one).
    bool Sample(double time, float maxExtrapolation, T& result) const {
        result = T{};
        if (m_Items.empty() || std::isnan(time)) return false;
        const int count = Count();
        const T& oldest = m_Items.front();
        if (count == 1 || time <= oldest.Time()) {
            result = oldest;
            return true;
        }
        const T& latest = m_Items.back();
        if (time >= latest.Time()) {
            const T& previous = m_Items[static_cast<size_t>(count - 2)];
            // Written so that a NaN bound gives no extrapolation rather than an unbounded one.
            const double past = time - latest.Time();
            const double bound = static_cast<double>(maxExtrapolation);
            const double run = past < bound ? past : bound;
            const double step = latest.Time() - previous.Time();
            if (step > k_MinExtrapolationStep && run > 0) {
                result = previous.LerpTo(latest, static_cast<float>(run / step + 1.0));
            } else {
                result = latest;
            }
            return true;
        }
        result = Between(FirstIndexAfter(time), time);
        return true;
    }

    // The value at `time` only when it lies within the stored span; never extrapolates. False, with
    // a zeroed result, otherwise or when `time` is not a number.
    bool TrySampleStrict(double time, T& result) const {
        result = T{};
        if (m_Items.empty() || std::isnan(time)) return false;
        if (time < m_Items.front().Time() || time > m_Items.back().Time()) return false;
        if (Count() == 1) {
            result = m_Items.front();
            return true;
        }
        const int after = FirstIndexAfter(time);
        result = after == Count() ? m_Items.back() : Between(after, time);
        return true;
    }

private:
    double TimeAt(int index) const { return m_Items[static_cast<size_t>(index)].Time(); }

    // Blends the records at `after` - 1 and `after`; `after` lies in 1..Count - 1.
    T Between(int after, double time) const {
        const T& a = m_Items[static_cast<size_t>(after - 1)];
        const T& b = m_Items[static_cast<size_t>(after)];
        const double gap = b.Time() - a.Time();
        if (gap <= k_MinInterpolationStep) return b;
        return a.LerpTo(b, static_cast<float>((time - a.Time()) / gap));
    }

    std::vector<T> m_Items;  // strictly ascending times, oldest first
};

}  // namespace qm
