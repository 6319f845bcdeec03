#pragma once
// Fights staged for the combat simulation's tests and benchmarks: fighters standing still with a
// pose stream, items held still or driven through a point at a chosen speed, and the simulation
// advanced frame by frame with every hit and clash collected. Header-only, built on the shared pose
// builder.

#include <cmath>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Skeleton.h"
#include "game/combat/CombatSimulation.h"
#include "game/config/GameConfig.h"
#include "support/PoseBuilder.h"

namespace qm::test {

inline constexpr double k_FrameStep = 1.0 / 90.0;    // s, one server frame
inline constexpr double k_PoseStep = 1.0 / 60.0;     // s, one network tick of poses
inline constexpr float k_CutFraction = 5.0f / 9.0f;  // a swept blade point of the default ten

// A blade moved in a straight line, without turning, so that its point at `fraction` passes through
// `through` at time `at` with `speed`. The blade lies along `bladeDir`; `edgeDir` leads for a cut,
// and for a thrust the blade simply moves along its own axis.
struct LinearStroke {
    eng::Vec3 through;
    eng::Vec3 travelDir = eng::k_Right;     // unit
    eng::Vec3 bladeDir = eng::k_Up;         // unit, the item's +y
    eng::Vec3 flatNormal = eng::k_Forward;  // unit, the item's +z
    float speed = 5.0f;                     // m/s
    double at = 1.0;                        // s
    float before = 0.25f;                   // m travelled before the point
    float after = 0.25f;                    // m travelled after it
    float fraction = k_CutFraction;
    uint16_t lifeId = 1;
    BladeFlags flags = BladeFlags::Held | BladeFlags::Trusted;

    eng::Quat Rotation() const { return eng::LookRotation(flatNormal, bladeDir); }

    // A cut: the edge (the item's +x) leads along `travel`.
    static LinearStroke Cut(eng::Vec3 through, eng::Vec3 travel, eng::Vec3 blade, float speed, double at) {
        LinearStroke s;
        s.through = through;
        s.travelDir = eng::Normalized(travel);
        s.bladeDir = eng::Normalized(blade);
        s.flatNormal = eng::Normalized(eng::Cross(s.travelDir, s.bladeDir));
        if (eng::Dot(s.Rotation() * eng::k_Right, s.travelDir) < 0.0f) s.flatNormal = -s.flatNormal;
        s.speed = speed;
        s.at = at;
        return s;
    }
    // A thrust: the tip leads along the blade's own axis; `through` is reached by the tip.
    static LinearStroke Thrust(eng::Vec3 through, eng::Vec3 blade, float speed, double at) {
        LinearStroke s;
        s.through = through;
        s.travelDir = eng::Normalized(blade);
        s.bladeDir = s.travelDir;
        const eng::Vec3 side = std::fabs(s.bladeDir.y) < 0.9f ? eng::k_Up : eng::k_Right;
        s.flatNormal = eng::Normalized(eng::Cross(s.bladeDir, side));
        s.fraction = 1.0f;
        s.speed = speed;
        s.at = at;
        return s;
    }
    BladeSample SampleAt(double t, const SwordDefinition& d) const {
        const eng::Quat rot = Rotation();
        const eng::Vec3 local(d.bladeOffset.x, d.bladeStartY + fraction * d.bladeLength, d.bladeOffset.y);
        BladeSample s;
        s.time = t;
        s.lifeId = lifeId;
        s.flags = flags;
        s.rotation = rot;
        s.position = through + travelDir * (speed * static_cast<float>(t - at)) - rot * local;
        return s;
    }
    std::vector<BladeSample> Samples(const SwordDefinition& d, double step = k_PhysicsStep) const {
        std::vector<BladeSample> out;
        const double t0 = at - static_cast<double>(before / speed);
        const double t1 = at + static_cast<double>(after / speed);
        const int count = static_cast<int>(std::ceil((t1 - t0) / step)) + 1;
        for (int i = 0; i < count; ++i) out.push_back(SampleAt(t0 + step * i, d));
        return out;
    }
};

// An item held still at a pose from `from` to `until`.
inline std::vector<BladeSample> HeldStill(eng::Vec3 pos, const eng::Quat& rot, double from, double until,
                                          uint16_t lifeId = 1,
                                          BladeFlags flags = BladeFlags::Held | BladeFlags::Trusted,
                                          double step = k_PhysicsStep) {
    std::vector<BladeSample> out;
    for (double t = from; t <= until + 1e-9; t += step) {
        BladeSample s;
        s.time = t;
        s.lifeId = lifeId;
        s.flags = flags;
        s.position = pos;
        s.rotation = rot;
        out.push_back(s);
    }
    return out;
}

class CombatScene {
public:
    CombatScene() : config(GameConfig::CreateDefault()), sim(config) {}

    // A fighter standing from `from` to `until`, with poses every network tick.
    void AddFighter(int id, const PoseBuilder& pose, double from, double until, uint16_t lifeId = 1) {
        sim.BeginLife(id, lifeId);
        AddPoses(id, pose, from, until, lifeId);
    }
    void AddPoses(int id, PoseBuilder pose, double from, double until, uint16_t lifeId = 1) {
        for (double t = from; t <= until + 1e-9; t += k_PoseStep) {
            sim.PushPose(id, pose.Time(t).LifeId(lifeId).Build());
        }
    }
    void Push(int swordId, const std::vector<BladeSample>& samples) {
        for (const BladeSample& s : samples) sim.PushBlade(swordId, s);
    }
    // Advances frame by frame through [from, until], collecting every output.
    void Run(double from, double until) {
        for (double now = from; now <= until + 1e-9; now += k_FrameStep) {
            sim.Advance(now);
            hits.insert(hits.end(), sim.Hits.begin(), sim.Hits.end());
            clashes.insert(clashes.end(), sim.Clashes.begin(), sim.Clashes.end());
        }
    }

    // The world centre of a body's hit volume as the solver poses it.
    eng::Vec3 VolumeCentre(const PoseSnapshot& pose, int volume) const {
        Skeleton skeleton;
        BodySolver::Solve(pose, config.avatar, skeleton);
        const HitVolumeDef& def = config.anatomy.volumes[static_cast<size_t>(volume)];
        return WorldShape::FromDef(def.shape, skeleton[def.bone].position, skeleton[def.bone].rotation).center;
    }
    eng::Vec3 BoneAxis(const PoseSnapshot& pose, Bone bone) const {
        Skeleton skeleton;
        BodySolver::Solve(pose, config.avatar, skeleton);
        return skeleton[bone].rotation * eng::k_Up;
    }

    GameConfig config;
    CombatSimulation sim;
    std::vector<HitResult> hits;
    std::vector<ClashResult> clashes;
};

}  // namespace qm::test
