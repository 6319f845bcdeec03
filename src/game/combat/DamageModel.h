#pragma once
// Turns one blade contact with a body volume into a wound: what kind of impact it was, the energy
// that reached the body, the depth through the region's flesh, the damage to the region and to
// every organ on the wound's path, the bleeding, and whether the cut takes a limb or the head off,
// leaves a limb hanging or cuts the body in two.

#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "game/combat/ContactInfo.h"
#include "game/combat/HitResult.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/CombatConfig.h"
#include "game/config/WeaponProfile.h"
#include "game/core/WorldShape.h"

namespace qm {

// How a contact strikes: its kind, how well the blade was set for it, and the wound's direction.
struct ImpactClass {
    ImpactType type = ImpactType::Flat;
    float alignment = 0.0f;  // 0..1
    eng::Vec3 penetrationDir;
};

class DamageModel {
public:
    static ImpactClass Classify(const ContactInfo& c, const CombatConfig& cfg, const WeaponProfile& weapon);
    static ImpactClass Classify(const ContactInfo& c, const CombatConfig& cfg);

    // An empty `organShapes` probes no organs. One shared scratch list gathers the organ hits, so
    // evaluations must not run on two threads at once.
    static HitResult Evaluate(const ContactInfo& c, float pathDepthM, std::span<const WorldShape> organShapes,
                              bool held, const AnatomyConfig& anatomy, const CombatConfig& cfg,
                              const WeaponProfile& weapon);
    static HitResult Evaluate(const ContactInfo& c, float pathDepthM, std::span<const WorldShape> organShapes,
                              bool held, const AnatomyConfig& anatomy, const CombatConfig& cfg);

    // Adds the organs that a probe from `entry` along `dir` reaches to the scratch list.
    static void ProbeOrgans(eng::Vec3 entry, eng::Vec3 dir, float length, float radius,
                            std::span<const WorldShape> organShapes, const AnatomyConfig& anatomy, float scale,
                            bool noKill);
    // The organ hits gathered by the last evaluation or probe.
    static std::span<const OrganHit> Scratch() { return s_Organs; }
    static void ClearScratch() { s_Organs.clear(); }

    // Where along its bone a cut falls, 0.1..0.92.
    static float SeverT(const ContactInfo& c);
    // The cut plane's normal in the bone's frame, pointing toward the bone's end and tilted at most
    // 50 degrees from square.
    static eng::Vec3 SeverNormal(const ContactInfo& c);

    // Takes the harm out of a verdict and keeps its energies, speeds and contact, so that a blocked
    // strike can still be shown.
    static void Nullify(HitResult& r);

private:
    static void ProbeWound(const ContactInfo& c, HitResult& r, std::span<const WorldShape> organShapes,
                           const AnatomyConfig& anatomy, const CombatConfig& cfg);
    static void Sever(const ContactInfo& c, HitResult& r, const RegionProfile& region, const AnatomyConfig& anatomy);
    static void Bisect(const ContactInfo& c, HitResult& r, const AnatomyConfig& anatomy, const CombatConfig& cfg);

    static std::vector<OrganHit> s_Organs;
};

}  // namespace qm
