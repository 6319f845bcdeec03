// The entrails' rope step at a fixed 90 Hz: verlet motion, length and bend constraints, staying
// out of the trunk and the legs, and resting on the floor.

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/gore/Entrails.h"

namespace qm {

namespace {

constexpr float k_MaxAccum = 1.0f / 30.0f;  // s a frame may bring; slower frames lose time
constexpr float k_MinSpillTime = 0.5f;      // s
constexpr float k_PinnedSlack = 0.03f;      // m of rope a drawn-in loop still shows
constexpr float k_Keep = 0.985f;            // share of verlet velocity kept per step
constexpr int k_Rounds = 6;
constexpr float k_BendRest = 1.62f;  // of a segment, between nodes two apart
constexpr float k_BendStiffness = 0.35f;
constexpr float k_TrunkBelow = 0.03f;    // m under the pelvis where the trunk capsule begins
constexpr float k_TrunkAbove = 0.16f;    // m over the chest where it ends
constexpr float k_TrunkRadius = 0.118f;  // m added to the gut's radius
constexpr float k_ThighRadius = 0.07f;
constexpr float k_ShinRadius = 0.048f;
constexpr float k_AxisMinSq = 1e-10f;
constexpr float k_ProbeUp = 0.4f;     // m above the node a floor ray starts
constexpr float k_ProbeReach = 1.2f;  // m
constexpr float k_NoFloor = -1000.0f;
constexpr float k_FloorFriction = 0.35f;  // share of horizontal motion a resting node keeps
constexpr float k_MinDistance = 1e-6f;
constexpr int k_Last = Entrails::k_Nodes - 1;
// m a node may still carry into the next step for its rope to count as at rest; a rope that slow
// has well under two millimetres left to travel.
constexpr float k_RestMotion = 2e-5f;

using Nodes = std::array<eng::Vec3, Entrails::k_Nodes>;

void Constrain(Nodes& p, int i, int j, float rest, float stiffness) {
    if (i == 0 && j == k_Last) return;
    const eng::Vec3 d = p[static_cast<size_t>(j)] - p[static_cast<size_t>(i)];
    const float e = eng::Length(d);
    if (e < k_MinDistance) return;
    const eng::Vec3 c = d * ((e - rest) / e * 0.5f * stiffness);
    const bool pinI = i == 0 || i == k_Last;
    const bool pinJ = j == 0 || j == k_Last;
    if (pinI) {
        p[static_cast<size_t>(j)] -= c * 2.0f;
    } else if (pinJ) {
        p[static_cast<size_t>(i)] += c * 2.0f;
    } else {
        p[static_cast<size_t>(i)] += c;
        p[static_cast<size_t>(j)] -= c;
    }
}

void PushOut(eng::Vec3& node, eng::Vec3 a, eng::Vec3 b, float radius) {
    const eng::Vec3 ab = b - a;
    const float len2 = eng::LengthSquared(ab);
    const float t = len2 > 0.0f ? std::clamp(eng::Dot(node - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const eng::Vec3 closest = a + ab * t;
    const eng::Vec3 off = node - closest;
    const float d2 = eng::LengthSquared(off);
    if (d2 < radius * radius && d2 > k_AxisMinSq) node = closest + off * (radius / std::sqrt(d2));
}

}  // namespace

void Entrails::OnLateFrame() {
    eng::GameObject* pelvis = m_Bones[0].Get();
    if (pelvis == nullptr || pelvis->IsDestroying()) {
        eng::Scene::Destroy(Object());
        return;
    }
    m_Frame += 1;
    Advance(eng::Time::Delta());
    BuildMesh();
    Drip();
}

int Entrails::Advance(float dt) {
    m_Accum = std::min(m_Accum + std::max(dt, 0.0f), k_MaxAccum);
    int steps = 0;
    // A hair of slack so that three steps' worth of accumulated time really runs three steps.
    while (m_Accum >= k_Step - 1e-7f && steps < k_MaxStepsPerFrame) {
        m_Now += k_Step;
        m_Accum = std::max(0.0f, m_Accum - k_Step);
        Step();
        ++steps;
    }
    return steps;
}

uint64_t Entrails::BodyStamp() const {
    uint64_t stamp = 0;
    for (Bone bone : {Bone::Pelvis, Bone::Chest, Bone::ThighL, Bone::ShinL, Bone::ThighR, Bone::ShinR}) {
        if (const eng::GameObject* object = m_Bones[static_cast<size_t>(bone)].Get())
            stamp = std::max(stamp, object->GetTransform().Changed());
    }
    return stamp;
}

void Entrails::Step() {
    const eng::GameObject* pelvisObject = m_Bones[0].Get();
    if (pelvisObject == nullptr) return;
    const eng::Transform& pelvis = pelvisObject->GetTransform();
    const float spill = std::max(m_Gore.entrailSpillTime, k_MinSpillTime);
    // Ropes at rest, all the way out, on a body that has not moved since: another step would move
    // them by nothing that shows, and they are left as they lie until the body or the amount moves.
    const uint64_t bodyStamp = BodyStamp();
    const bool allOut = std::all_of(m_Loops.begin(), m_Loops.end(),
                                    [this, spill](const Loop& loop) { return m_Now >= loop.start + spill; });
    const bool still = m_AtRest && allOut && m_OutNow == m_Out && bodyStamp == m_BodyStamp;
    m_BodyStamp = bodyStamp;
    if (still) return;
    if (std::abs(m_OutNow - m_Out) <= k_OutRate) {
        m_OutNow = m_Out;
    } else {
        m_OutNow += m_Out > m_OutNow ? k_OutRate : -k_OutRate;
    }
    const eng::Vec3 gravityStep = eng::Physics::Gravity() * (k_Step * k_Step);
    const float r = m_Gore.entrailRadius;

    struct Capsule {
        eng::Vec3 a, b;
        float radius;
    };
    std::array<Capsule, 5> capsules{};
    size_t capsuleCount = 0;
    // The trunk runs up to the chest; a body without its chest bone keeps nothing out there.
    if (const eng::GameObject* chest = m_Bones[static_cast<size_t>(Bone::Chest)].Get()) {
        const eng::Transform& c = chest->GetTransform();
        capsules[capsuleCount++] = {pelvis.Position() - pelvis.Up() * k_TrunkBelow,
                                    c.Position() + c.Up() * k_TrunkAbove, r + k_TrunkRadius};
    }
    const std::array<std::pair<Bone, bool>, 4> legs{
        {{Bone::ThighL, true}, {Bone::ShinL, false}, {Bone::ThighR, true}, {Bone::ShinR, false}}};
    for (const auto& [bone, thigh] : legs) {
        const eng::GameObject* object = m_Bones[static_cast<size_t>(bone)].Get();
        if (object == nullptr) continue;
        const eng::Transform& t = object->GetTransform();
        const float length = thigh ? m_Avatar.thighLength : m_Avatar.shinLength;
        capsules[capsuleCount++] = {t.Position(), t.Position() + t.Up() * length,
                                    r + (thigh ? k_ThighRadius : k_ShinRadius)};
    }

    // Nothing moves in the physics world while the ropes step, so their floor probes share one look.
    const eng::Physics::QueryBatch probes;
    float fastest = 0.0f;  // squared m a node carries into the next step
    for (Loop& loop : m_Loops) {
        const eng::Vec3 a = pelvis.TransformPoint(loop.pinA);
        const eng::Vec3 b = pelvis.TransformPoint(loop.pinB);
        const float s = (m_Now - loop.start) / spill;
        const float u = m_Now < loop.start ? 1.0f : 1.0f - eng::Clamp01(s);
        const float o = (1.0f - u * u) * m_OutNow;
        const float span = eng::Length(a - b);
        const float length = span + k_PinnedSlack + (loop.full - span - k_PinnedSlack) * eng::Clamp01(o);
        const float d = length / static_cast<float>(k_Last);

        for (int j = 1; j < k_Last; ++j) {
            const auto k = static_cast<size_t>(j);
            const eng::Vec3 next = loop.p[k] + (loop.p[k] - loop.prev[k]) * k_Keep + gravityStep;
            loop.prev[k] = loop.p[k];
            loop.p[k] = next;
        }
        for (int round = 0; round < k_Rounds; ++round) {
            loop.p[0] = a;
            loop.p[k_Last] = b;
            for (int k = 1; k <= k_Last; ++k) Constrain(loop.p, k - 1, k, d, 1.0f);
            for (int k = 2; k <= k_Last; ++k) Constrain(loop.p, k - 2, k, k_BendRest * d, k_BendStiffness);
        }
        for (int j = 2; j <= k_Last - 2; ++j) {
            eng::Vec3& node = loop.p[static_cast<size_t>(j)];
            for (size_t c = 0; c < capsuleCount; ++c) PushOut(node, capsules[c].a, capsules[c].b, capsules[c].radius);
        }
        for (int j = 2; j <= k_Last - 2; ++j) {
            const auto k = static_cast<size_t>(j);
            eng::Vec3& node = loop.p[k];
            if (std::isinf(loop.floor[k]) || (j + m_Frame) % 3 == 0) {
                const auto hit = eng::Physics::Raycast(node + eng::k_Up * k_ProbeUp, -eng::k_Up, k_ProbeReach,
                                                       static_cast<int>(m_WorldMask), eng::QueryTriggers::Ignore);
                loop.floor[k] = hit ? hit->point.y : k_NoFloor;
            }
            const float ground = loop.floor[k] + r;
            if (node.y < ground) {
                node.y = ground;
                eng::Vec3& prev = loop.prev[k];
                prev.y = ground;
                prev.x = node.x - (node.x - prev.x) * k_FloorFriction;
                prev.z = node.z - (node.z - prev.z) * k_FloorFriction;
            }
        }
        loop.p[0] = a;
        loop.prev[0] = a;
        loop.p[k_Last] = b;
        loop.prev[k_Last] = b;
        for (int j = 1; j < k_Last; ++j) {
            const auto k = static_cast<size_t>(j);
            fastest = std::max(fastest, eng::LengthSquared(loop.p[k] - loop.prev[k]));
        }
    }
    m_AtRest = fastest < k_RestMotion * k_RestMotion;
}

}  // namespace qm
