// A melee of 2, 4 or 8 fighters standing within reach of one another, every one swinging back and
// forth, with the server advancing the combat simulation at 90 frames a second. Each benchmark
// iteration is one frame's Advance; the median and 99th percentile of those frames are reported,
// with the hits counted (the benchmark fails without any) and the allocations of frames that
// produced no hit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "AllocationCount.h"
#include "game/combat/CombatSimulation.h"
#include "game/config/GameConfig.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

constexpr double k_Frame = 1.0 / 90.0;  // s
constexpr double k_Tick = 1.0 / 60.0;   // s between poses
constexpr double k_WarmUp = 2.0;        // s simulated before timing: full histories and trackers
constexpr float k_RingRadius = 0.6f;    // m from the centre of the melee: all within reach
constexpr double k_SwingTime = 0.35;    // s for one stroke across the front
constexpr uint16_t k_ViewDelayMs = 100;

struct Fighter {
    int id = 0;
    int swordId = 0;
    PoseSnapshot pose;
    test::SwingArc forehand;
    test::SwingArc backhand;
    double phase = 0.0;  // s; fighters do not swing in step
};

class Melee {
public:
    explicit Melee(int count) : m_Config(GameConfig::CreateDefault()), m_Sim(m_Config) {
        for (int i = 0; i < count; ++i) {
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
            const eng::Vec3 at = eng::Euler(0.0f, angle, 0.0f) * eng::Vec3(0.0f, 0.0f, -k_RingRadius);
            test::PoseBuilder player;
            player.Standing(at, angle).LifeId(1).ViewDelay(k_ViewDelayMs);
            Fighter f;
            f.id = i + 1;
            f.swordId = 100 + i;
            f.forehand = test::LevelSwing(player, Hand::Right, 1.3f, -70.0f, 70.0f, 0.0, k_SwingTime);
            f.backhand = test::LevelSwing(player, Hand::Right, 1.2f, 70.0f, -70.0f, 0.0, k_SwingTime);
            f.forehand.lifeId = 1;
            f.backhand.lifeId = 1;
            f.pose = player.Build();
            f.phase = 0.11 * i;
            m_Sim.BeginLife(f.id, 1);
            m_Sim.AddSword(f.swordId, f.id, ItemKind::Sword, nullptr);
            m_Fighters.push_back(f);
        }
    }

    // Feeds one frame's input at time `now` and advances; the returned value is the time Advance took.
    double Frame() {
        m_Now += k_Frame;
        for (Fighter& f : m_Fighters) {
            if (m_Now >= m_NextPose) {
                f.pose.time = m_Now;
                m_Sim.PushPose(f.id, f.pose);
            }
            const double local = std::fmod(m_Now + f.phase, 2.0 * k_SwingTime);
            BladeSample s = local < k_SwingTime ? f.forehand.SampleAt(local) : f.backhand.SampleAt(local - k_SwingTime);
            s.time = m_Now;
            m_Sim.PushBlade(f.swordId, s);
        }
        if (m_Now >= m_NextPose) m_NextPose += k_Tick;

        const auto start = std::chrono::steady_clock::now();
        m_Sim.Advance(m_Now);
        const auto end = std::chrono::steady_clock::now();
        m_Hits += static_cast<int64_t>(m_Sim.Hits.size());
        return std::chrono::duration<double>(end - start).count();
    }

    bool LastFrameHit() const { return !m_Sim.Hits.empty(); }
    int64_t Hits() const { return m_Hits; }

private:
    GameConfig m_Config;
    CombatSimulation m_Sim;
    std::vector<Fighter> m_Fighters;
    double m_Now = 1.0;
    double m_NextPose = 1.0;
    int64_t m_Hits = 0;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void BM_CombatAdvance(benchmark::State& state) {
    Melee melee(static_cast<int>(state.range(0)));
    for (double t = 0.0; t < k_WarmUp; t += k_Frame) melee.Frame();
    const int64_t warmHits = melee.Hits();

    std::vector<double> frames;
    frames.reserve(1 << 16);
    uint64_t quietAllocations = 0;
    int64_t quietFrames = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        const double seconds = melee.Frame();
        const uint64_t made = bench::AllocationCount() - before;
        if (!melee.LastFrameHit()) {
            quietAllocations += made;
            ++quietFrames;
        }
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity()) frames.push_back(seconds);
    }

    const int64_t hits = melee.Hits() - warmHits;
    if (hits <= 0) state.SkipWithError("the fighters never hit one another");
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["p50_us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["p99_us"] = Percentile(frames, 0.99) * 1e6;
    state.counters["quiet_frames"] = static_cast<double>(quietFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
}

// A fixed minute of fighting, so every run times the same frames and the hit count means the same.
constexpr int64_t k_Frames = 90 * 60;
BENCHMARK(BM_CombatAdvance)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(k_Frames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm
