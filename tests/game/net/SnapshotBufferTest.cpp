/*
 * Checks how a time-ordered buffer of records answers a query time: by copying a stored record,
 * blending two neighbours, running on past the newest or refusing. Most tests fill it with Probe
 * records, whose blend writes down the neighbours and factor it was given, so the buffer's choice
 * shows in the result. BufferAt builds the buffer and Times reads its order back. The loose query
 * clamps to the span and may run on by a bound, while the strict one answers only inside the span.
 * The last test repeats the run-on with a real prop record.
 */
#include "game/net/SnapshotBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/net/records/PropRecords.h"

namespace qm {
namespace {

// A record whose blend factor can be read back from the result, so a test sees which neighbours and
// which factor the buffer chose.
struct Probe {
    double time = 0;
    double from = 0;  // time of the left neighbour that was blended
    double to = 0;    // time of the right one
    float u = 0;      // the factor; 0 when the record was copied

    double Time() const { return time; }
    // The factor is not clamped, so running on shows as a value above 1: from 1.0 to 2.0 with t =
    // 1.1 the time is 2.1. A copied record never passes through here and keeps from, to and u at
    // 0.
    Probe LerpTo(const Probe& b, float t) const {
        return Probe{time + (b.time - time) * static_cast<double>(t), time, b.time, t};
    }
};

// Every time must be accepted, so a list with a duplicate or a NaN fails the calling test. The
// failure is not fatal, and the buffer comes back without the refused record.
SnapshotBuffer<Probe> BufferAt(const std::vector<double>& times) {
    SnapshotBuffer<Probe> buffer(8);
    for (double t : times) EXPECT_TRUE(buffer.Add(Probe{t}));
    return buffer;
}

std::vector<double> Times(const SnapshotBuffer<Probe>& buffer) {
    std::vector<double> times;
    for (int i = 0; i < buffer.Count(); ++i) times.push_back(buffer.Item(i).time);
    return times;
}

constexpr double k_NaN = std::numeric_limits<double>::quiet_NaN();

TEST(SnapshotBuffer, AnEmptyBufferAnswersFalseWithAZeroedResult) {
    const SnapshotBuffer<Probe> buffer;
    // The nines make an untouched result visible: a refusal has to overwrite them, not just return
    // false.
    Probe out{9, 9, 9, 9};
    EXPECT_FALSE(buffer.Sample(1.0, 0.1f, out));
    EXPECT_EQ(out.time, 0);
    out = Probe{9, 9, 9, 9};
    EXPECT_FALSE(buffer.TrySampleStrict(1.0, out));
    EXPECT_EQ(out.time, 0);
    EXPECT_FALSE(buffer.HasData());
}

TEST(SnapshotBuffer, OneRecordAnswersEveryTimeButStrictlyOnlyItsOwn) {
    const SnapshotBuffer<Probe> buffer = BufferAt({2.0});
    Probe out;
    for (double t : {-5.0, 2.0, 100.0}) {
        ASSERT_TRUE(buffer.Sample(t, 0.5f, out));
        EXPECT_EQ(out.time, 2.0);
        EXPECT_EQ(out.u, 0.0f);
    }
    EXPECT_TRUE(buffer.TrySampleStrict(2.0, out));
    EXPECT_EQ(out.time, 2.0);
    // The result still holds 2.0 from the query above, so reading 0 shows that a strict refusal
    // clears it.
    EXPECT_FALSE(buffer.TrySampleStrict(2.1, out));
    EXPECT_EQ(out.time, 0.0);
}

TEST(SnapshotBuffer, SamplingClampsInterpolatesAndExtrapolatesABoundedAmount) {
    const SnapshotBuffer<Probe> buffer = BufferAt({1.0, 2.0});
    struct Row {
        double t;
        float maxExtrapolation;
        double time;  // of the result
        float u;      // 0 when a record was copied unchanged
    };
    // The bound limits the time before the factor is taken: 2.3 with 0.1 s allowed becomes 2.1,
    // and (2.1 - 1.0) / (2.0 - 1.0) gives 1.1. Infinite times follow the same path, to the bound
    // on one side and to the oldest record on the other.
    const Row rows[] = {
        {0.5, 0.1f, 1.0, 0.0f},                                     // before the span: the oldest, never run backwards
        {1.0, 0.1f, 1.0, 0.0f},                                     //
        {1.25, 0.1f, 1.25, 0.25f},                                  // inside
        {2.3, 0.1f, 2.1, 1.1f},                                     // past the newest, by at most 0.1 s
        {2.05, 0.1f, 2.05, 1.05f},                                  //
        {2.3, 0.0f, 2.0, 0.0f},                                     // no extrapolation allowed
        {2.3, -1.0f, 2.0, 0.0f},                                    //
        {2.0, 0.1f, 2.0, 0.0f},                                     // at the newest exactly
        {2.3, std::numeric_limits<float>::quiet_NaN(), 2.0, 0.0f},  // a NaN bound runs on not at all
        {std::numeric_limits<double>::infinity(), 0.1f, 2.1, 1.1f},
        {-std::numeric_limits<double>::infinity(), 0.1f, 1.0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        Probe out;
        ASSERT_TRUE(buffer.Sample(row.t, row.maxExtrapolation, out));
        EXPECT_NEAR(out.time, row.time, 1e-6);
        EXPECT_NEAR(out.u, row.u, 1e-6f);
        // Only a blend fills in the neighbours. Both inside the span and past its end they are the
        // same pair, since running on extends the last step.
        if (row.u != 0.0f) {
            EXPECT_EQ(out.from, 1.0);
            EXPECT_EQ(out.to, 2.0);
        }
    }
    Probe out;
    // The strict query neither clamps nor runs on, so it refuses on both sides of the span. The
    // newest time itself still belongs to the span and is answered with a copy.
    EXPECT_FALSE(buffer.TrySampleStrict(2.3, out));
    EXPECT_FALSE(buffer.TrySampleStrict(0.99, out));
    ASSERT_TRUE(buffer.TrySampleStrict(1.5, out));
    EXPECT_FLOAT_EQ(out.u, 0.5f);
    ASSERT_TRUE(buffer.TrySampleStrict(2.0, out));
    EXPECT_EQ(out.time, 2.0);
    EXPECT_EQ(out.u, 0.0f);
}

TEST(SnapshotBuffer, NeighboursTooCloseToBlendGiveTheLaterRecord) {
    // The last two 0.5 microseconds apart: no step to run on along.
    const SnapshotBuffer<Probe> tail = BufferAt({1.0, 2.0, 2.0000005});
    Probe out;
    // Dividing by so small a step would give a factor of about 200,000 for a run-on of 0.1 s, and
    // any small difference between the two records would be magnified by it. The newest is copied
    // instead.
    ASSERT_TRUE(tail.Sample(2.5, 0.1f, out));
    EXPECT_EQ(out.time, 2.0000005);
    EXPECT_EQ(out.u, 0.0f);
    // But inside the span that gap still interpolates: the guard there is a thousand times finer.
    ASSERT_TRUE(tail.Sample(2.00000025, 0.1f, out));
    EXPECT_NEAR(out.u, 0.5f, 1e-3f);

    // Here the gap is 0.5 nanoseconds, too small even for the guard inside the span. The answer is
    // the right neighbour, so its time lies slightly after the one asked for.
    const SnapshotBuffer<Probe> pinched = BufferAt({1.0, 1.0 + 5e-10, 3.0});
    ASSERT_TRUE(pinched.TrySampleStrict(1.0 + 2e-10, out));
    EXPECT_EQ(out.time, 1.0 + 5e-10);
    EXPECT_EQ(out.u, 0.0f);
}

// A NaN compares false with every number, so one stored among the times would break the ascending
// order that the searches rely on. The last query shows the neighbours are still found after the
// refusal.
TEST(SnapshotBuffer, ANaNTimeIsAnsweredFalseAndNeverStored) {
    SnapshotBuffer<Probe> buffer = BufferAt({1.0, 2.0, 3.0});
    Probe out{9, 9, 9, 9};
    EXPECT_FALSE(buffer.Sample(k_NaN, 0.1f, out));
    EXPECT_EQ(out.time, 0.0);
    out = Probe{9, 9, 9, 9};
    EXPECT_FALSE(buffer.TrySampleStrict(k_NaN, out));
    EXPECT_EQ(out.time, 0.0);

    EXPECT_FALSE(buffer.Add(Probe{k_NaN}));
    EXPECT_EQ(Times(buffer), (std::vector<double>{1.0, 2.0, 3.0}));
    ASSERT_TRUE(buffer.Sample(1.5, 0.1f, out));
    EXPECT_EQ(out.from, 1.0);
}

TEST(SnapshotBuffer, AddKeepsTimesStrictlyAscending) {
    SnapshotBuffer<Probe> buffer = BufferAt({1.0, 3.0});
    // The 7 lands in the from field and marks the newcomer, so finding 0 there afterwards proves
    // that the first record with this time was kept.
    EXPECT_FALSE(buffer.Add(Probe{3.0, 7}));
    EXPECT_FALSE(buffer.Add(Probe{1.0, 7}));
    EXPECT_EQ(buffer.Latest().from, 0.0) << "a refused duplicate changes nothing";
    // Records may arrive late: these three go into the middle, the front and the end.
    EXPECT_TRUE(buffer.Add(Probe{2.0}));
    EXPECT_TRUE(buffer.Add(Probe{0.5}));
    EXPECT_TRUE(buffer.Add(Probe{4.0}));
    EXPECT_EQ(Times(buffer), (std::vector<double>{0.5, 1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(buffer.Oldest().time, 0.5);
    EXPECT_EQ(buffer.Latest().time, 4.0);
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(SnapshotBuffer, SearchesFindTheFirstIndexAtOrAfter) {
    const SnapshotBuffer<Probe> buffer = BufferAt({1.0, 2.0, 3.0});
    struct Row {
        double t;
        int atOrAfter;
        int after;
    };
    // The two searches differ only when the time equals a stored one: 2.0 gives 1 and 2, while 2.5
    // gives 2 twice. Past the newest both return the count, 3, which is not a valid index.
    for (const Row& row :
         {Row{2.0, 1, 2}, Row{5.0, 3, 3}, Row{0.0, 0, 0}, Row{1.0, 0, 1}, Row{2.5, 2, 2}, Row{3.0, 2, 3}}) {
        EXPECT_EQ(buffer.FirstIndexAtOrAfter(row.t), row.atOrAfter) << row.t;
        EXPECT_EQ(buffer.FirstIndexAfter(row.t), row.after) << row.t;
    }
}

TEST(SnapshotBuffer, PruneKeepsTheLeftNeighbourOfTheCutAndAlwaysTwo) {
    struct Row {
        double cut;
        std::vector<double> kept;
    };
    // A cut at 2.5 drops 1 but keeps 2, because a query at 2.5 still blends from 2 to 3. A cut
    // past everything leaves the last two, the step that running on needs.
    const Row rows[] = {
        {2.5, {2, 3, 4, 5}},
        {9.0, {4, 5}},
        {3.0, {2, 3, 4, 5}},  // a record at the cut stops the scan
        {0.0, {1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        SnapshotBuffer<Probe> buffer = BufferAt({1, 2, 3, 4, 5});
        buffer.Prune(row.cut);
        EXPECT_EQ(Times(buffer), row.kept) << row.cut;
    }
    SnapshotBuffer<Probe> two = BufferAt({1, 2});
    two.Prune(10.0);
    EXPECT_EQ(two.Count(), 2);
}

TEST(SnapshotBuffer, PropSamplesRunOnAlongTheLastStep) {
    SnapshotBuffer<PropSample> buffer(4);
    buffer.Add(PropSample{1.0, {0, 0, 0}, eng::Quat::Identity(), {1, 0, 0}});
    buffer.Add(PropSample{1.1, {0.1f, 0, 0}, eng::Quat::Identity(), {1, 0, 0}});
    PropSample out;
    // The time is 0.05 s past the newest, inside the 0.08 s bound, so nothing is clamped: the
    // factor is 0.15 / 0.1 = 1.5 and x becomes 0.1 * 1.5 = 0.15.
    ASSERT_TRUE(buffer.Sample(1.15, 0.08f, out));
    EXPECT_NEAR(out.time, 1.15, 1e-6);
    EXPECT_NEAR(out.position.x, 0.15f, 1e-5f);
    EXPECT_NEAR(out.rotation.w, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace qm
