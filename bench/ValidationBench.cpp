// What the server pays per received record: one pose through validation and scoring, one blade
// sample through validation. Each run checks that the plausible stream was accepted throughout.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/math/Scalar.h"
#include "game/server/validation/CheatMonitor.h"
#include "game/server/validation/PoseValidator.h"
#include "support/PoseBuilder.h"

namespace {

constexpr double k_Step = 1.0 / 90.0;  // s between records

qm::PoseSnapshot PoseAt(int i) {
    const float t = static_cast<float>(i * k_Step);
    const eng::Vec3 body(0.0f, 0.0f, 1.2f * std::sin(0.5f * t));
    qm::PoseSnapshot s;
    s.time = 100.0 + i * k_Step;
    s.lifeId = 1;
    s.headPos = body + eng::Vec3(0.0f, 1.7f, 0.0f);
    s.headRot = eng::AngleAxis(20.0f * std::sin(t), eng::k_Up);
    s.leftPos = body + eng::Vec3(-0.3f, 1.2f, 0.3f);
    s.leftRot = eng::Quat::Identity();
    // The right hand circles the head at radius 0.6 and 8 rad/s, about 4.8 units a second or 0.053
    // per record. Its rotation turns at the same rate, converted to degrees for AngleAxis.
    s.rightPos = s.headPos + eng::Vec3(0.6f * std::sin(8.0f * t), -0.4f, 0.6f * std::cos(8.0f * t));
    s.rightRot = eng::AngleAxis(8.0f * t * eng::k_RadToDeg, eng::k_Up);
    s.pelvisPos = body + eng::Vec3(0.0f, 1.0f, 0.0f);
    s.leftFoot = body + eng::Vec3(-0.1f, 0.07f, 0.0f);
    s.rightFoot = body + eng::Vec3(0.1f, 0.07f, 0.0f);
    return s;
}

void BM_PoseIntake(benchmark::State& state) {
    const qm::NetConfig cfg;
    const qm::PoseValidator validator(cfg);
    qm::CheatMonitor monitor(cfg);
    constexpr int k_Poses = 900;
    std::vector<qm::PoseSnapshot> poses;
    // Built ahead of the timed loop, so the sines and rotations are not part of the cost.
    for (int i = 0; i < k_Poses; ++i) poses.push_back(PoseAt(i));
    int refused = 0;
    for (auto _ : state) {
        qm::PoseValidator::BodyStream stream;
        // The same poses replay every iteration, so the stream and the monitor begin a new life
        // each time; otherwise time would jump back from about 109.99 to 100.0. Life 1, the origin
        // and 100.0 match the first pose.
        qm::PoseValidator::BeginLife(stream, 1, eng::Vec3(), 100.0);
        monitor.BeginLife();
        for (qm::PoseSnapshot s : poses) {
            qm::CheatVerdict verdict;
            if (!monitor.Message(s.time, verdict)) ++refused;
            const char* reason = nullptr;
            // The pose's own time is passed again as the separate time argument, so the two never
            // differ.
            if (!validator.ValidateBody(stream, s, s.time, reason)) ++refused;
            if (monitor.Moved(s.headPos, s.time, s.time).kind != qm::CheatKind::None) ++refused;
        }
        benchmark::DoNotOptimize(stream.accepted);
    }
    if (refused != 0) state.SkipWithError("a plausible pose was refused");
    state.SetItemsProcessed(state.iterations() * k_Poses);
}
BENCHMARK(BM_PoseIntake);

void BM_BladeValidation(benchmark::State& state) {
    const qm::NetConfig cfg;
    const qm::PoseValidator validator(cfg);
    // The shared scripted fighter cutting back and forth across its front, a cut every 0.3 s.
    qm::test::PoseBuilder player;
    player.Standing(eng::Vec3(), 0.0f).LifeId(1);
    std::vector<qm::BladeSample> samples;
    std::vector<eng::Vec3> hands;
    for (int cut = 0; cut < 30; ++cut) {
        // Even cuts pass -70 and 60 degrees, odd ones 80 and -90: the second angle is always -10
        // minus the first.
        const float from = cut % 2 == 0 ? -70.0f : 80.0f;
        const qm::test::SwingArc arc =
            qm::test::LevelSwing(player, qm::Hand::Right, 1.3f, from, -10.0f - from, 100.0 + 0.3 * cut, 0.25);
        for (qm::BladeSample b : arc.Samples()) {
            // Keeps times strictly increasing, within a cut and from one cut to the next.
            if (!samples.empty() && b.time <= samples.back().time) continue;
            b.lifeId = 1;
            samples.push_back(b);
            // Runs parallel to samples: hands[i] is the right hand of a pose built at the time of
            // samples[i] and holding that blade.
            hands.push_back(player.Time(b.time).HandHolding(qm::Hand::Right, b).Build().rightPos);
        }
    }
    int refused = 0;
    for (auto _ : state) {
        qm::PoseValidator::BladeStream stream;
        qm::PoseValidator::BeginLife(stream, 1);
        for (size_t i = 0; i < samples.size(); ++i) {
            qm::BladeSample b = samples[i];
            const char* reason = nullptr;
            if (!validator.ValidateBlade(stream, b, b.time, true, hands[i], reason)) ++refused;
        }
        benchmark::DoNotOptimize(stream.accepted);
    }
    if (refused != 0) state.SkipWithError("a plausible blade sample was refused");
    // The skipped samples make the count depend on the script, so it is taken from the vector.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
}
BENCHMARK(BM_BladeValidation);

}  // namespace
