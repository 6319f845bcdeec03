// One step of an arrow or bolt against every other player's body, rewound like a melee strike,
// and against every other player's usable shield. The nearest thing struck wins.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/ShieldModel.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
// Bodies are tested first and usable shields second, both at the same rewound time and against one
// running best distance, so a shield replaces a body only when it is strictly nearer. Each
// accepted hit overwrites the last, and hitBody and hitShield are never both set. Contact times
// are stored as the caller's t, not the rewound time.
constexpr float k_MinStep = 1e-6f;                  // m; a shorter step strikes nothing
constexpr double k_FleshVelocitySpan = 1.0 / 30.0;  // s back to the pose that gives the flesh's motion
constexpr float k_BoundSlack = 0.05f;               // m beyond the body's bound before it is skipped
constexpr float k_AlongPlate = 1e-4f;               // |cos| below which a path runs along the plate
constexpr float k_UpAxisLimit = 0.95f;              // |d.y| above which the edge is built from the right axis
constexpr float k_MinCross = 1e-5f;
}  // namespace

// The result is reset before any test, so a false return leaves no hit from an earlier call.
bool CombatSimulation::SweepProjectile(int shooterId, eng::Vec3 a, eng::Vec3 b, double t, float radius,
                                       eng::Vec3 velocity, float mass, ProjectileContact& hit) {
    hit.hitBody = false;
    hit.hitShield = false;
    hit.victimId = 0;
    hit.shieldId = 0;
    hit.distance = 0.0f;
    hit.contact = ContactInfo{};
    hit.organs.clear();

    const float length = eng::Length(b - a);
    // The negated test also rejects a NaN length, and it guards the division that follows.
    if (!(length >= k_MinStep)) return false;
    const eng::Vec3 d = (b - a) / length;

    const Combatant* shooter = FindCombatant(shooterId);
    const float rewind = shooter != nullptr ? RewindFor(*shooter) : Rewind();
    const double tr = t - static_cast<double>(rewind);
    const double tp = tr - k_FleshVelocitySpan;
    float best = std::numeric_limits<float>::max();

    for (auto& entry : m_Combatants) {
        Combatant& victim = entry.second;
        if (victim.id == shooterId || !victim.alive) continue;
        BodyVolumes* vols = VolumesAt(victim, tr, nullptr);
        if (vols == nullptr) continue;
        const eng::Vec3 nearest = Geometry::ClosestPointOnSegment(vols->boundCenter, a, b);
        // With a body bound of 1 m and a projectile radius of 0.01 m, a path passing more than
        // 1.06 m from the centre is skipped.
        if (eng::Distance(nearest, vols->boundCenter) > vols->boundRadius + radius + k_BoundSlack) continue;

        const size_t count = std::min(vols->regions.size(), m_Anatomy.volumes.size());
        for (size_t j = 0; j < count; ++j) {
            if (!vols->regionActive[j]) continue;
            float s = 0.0f;
            eng::Vec3 n;
            if (!vols->regions[j].Raycast(a, d, length, radius, s, n) || !(s < best)) continue;
            best = s;
            const auto& def = m_Anatomy.volumes[j];
            const WorldShape& shape = vols->regions[j];
            ContactInfo& c = hit.contact;
            c = ContactInfo{};
            c.time = t;
            // The projectile's centre stops one radius short of the surface. Head on, with s = 0.4
            // and radius 0.01, the contact lies 0.41 m along the path.
            c.point = a + d * s - n * radius;
            c.normal = n;
            c.volumeIndex = static_cast<int>(j);
            c.region = def.region;
            c.damageScale = def.damageScale;
            c.bone = def.bone;
            c.volume = shape;
            c.boneRotation = shape.rotation * m_Rotations.regionInverses[j];
            // Taking the volume's rotated local centre off its posed centre gives the bone's
            // origin, which boneLocalPoint is measured from.
            const eng::Vec3 bonePosition = shape.center - c.boneRotation * def.shape.center;
            c.boneLocalPoint = eng::Inverse(c.boneRotation) * (c.point - bonePosition);
            c.boneLength = m_Avatar.BoneLength(def.bone);

            eng::Vec3 flesh;
            // Passing vols keeps the earlier pose out of the cache slot that shape still refers
            // to.
            const BodyVolumes* earlier = VolumesAt(victim, tp, vols);
            if (earlier != nullptr && j < earlier->regions.size() && earlier->regionActive[j]) {
                // Carries the same point of the body back to the earlier pose. A shift of 0.1 m
                // over 1/30 s gives flesh moving at 3 m/s.
                const eng::Vec3 before = earlier->regions[j].TransformPoint(shape.InverseTransformPoint(c.point));
                flesh = (c.point - before) * static_cast<float>(1.0 / k_FleshVelocitySpan);
            }
            c.bladeFraction = 1.0f;
            c.bladeAxis = d;
            // The cross product with up shrinks towards zero as the path nears vertical, so steep
            // paths use the right axis instead.
            const eng::Vec3 r = std::fabs(d.y) < k_UpAxisLimit ? eng::k_Up : eng::k_Right;
            const eng::Vec3 edge = eng::Cross(d, r);
            c.edgeDir = eng::Length(edge) < k_MinCross ? eng::k_Zero3 : eng::Normalized(edge);
            c.flatNormal = eng::Cross(d, c.edgeDir);
            c.bladeVelocity = velocity;
            c.relativeVelocity = velocity - flesh;
            c.effectiveMass = mass;

            hit.hitBody = true;
            hit.hitShield = false;
            hit.victimId = victim.id;
            hit.shieldId = 0;
            hit.distance = s;
            // Organs are posed only for a volume that has become the nearest, and before they are
            // taken into the result.
            vols->PoseOrgans(m_Anatomy, m_Rotations);
            hit.organs = vols->organs;
        }
    }

    for (const SwordTrack* track : m_SwordList) {
        if (!track->IsShield() || track->ownerId == shooterId || !track->history.HasData()) continue;
        const Combatant* holder = FindCombatant(track->ownerId);
        if (holder == nullptr || !holder->alive) continue;
        BladeSample sample;
        // A sample from another of the holder's lives does not block.
        if (!track->history.TrySampleStrict(tr, sample) || sample.lifeId != holder->lifeId) continue;
        if (!ShieldUsable(sample, *holder)) continue;

        const eng::Vec3 c = ShieldModel::Center(sample.position, sample.rotation, m_Shield);
        const eng::Vec3 n = ShieldModel::Normal(sample.rotation);
        const float k = eng::Dot(d, n);
        // Also keeps the division by k below away from zero.
        if (std::fabs(k) < k_AlongPlate) continue;
        const float s = eng::Dot(c - a, n) / k;
        const float half = m_Shield.HalfThickness();
        // s is the signed distance along the path to the plate's middle plane. With length 0.5 and
        // half thickness 0.01, values from -0.01 to 0.51 count, and a tie goes to the earlier hit.
        if (s < -half || s > length + half || s >= best) continue;
        const eng::Vec3 p = a + d * eng::Clamp(s, 0.0f, length);
        eng::Vec3 inPlane = p - c;
        // Clamping can leave p off the middle plane, so the part along the normal is removed
        // before the offset is compared with the disc's radius.
        inPlane -= n * eng::Dot(inPlane, n);
        if (eng::Length(inPlane) > m_Shield.radius + radius) continue;

        best = s;
        hit.hitBody = false;
        hit.hitShield = true;
        hit.victimId = holder->id;
        hit.shieldId = track->id;
        hit.distance = eng::Clamp(s, 0.0f, length);
        hit.contact = ContactInfo{};
        hit.contact.time = t;
        hit.contact.point = p;
        hit.contact.normal = k < 0.0f ? n : -n;  // faces the incoming projectile
        hit.contact.bladeAxis = d;
        hit.contact.bladeVelocity = velocity;
    }

    return hit.hitBody || hit.hitShield;
}

}  // namespace qm
