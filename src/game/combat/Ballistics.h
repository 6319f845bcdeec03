#pragma once
// Drag-free flight of arrows, bolts and thrown weapons, the launch of a bow or crossbow shot, and the
// server's test of whether a thrown weapon's flight between two reported samples obeys physics.
// Every peer and the server use the same functions, so a predicted arrow and the server's real one
// agree. Metres, seconds, kilograms; item-space points are in the weapon's own frame (z forward).

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct SwordDefinition;

struct LaunchShot {
    eng::Vec3 origin{};    // where the projectile's tip starts
    eng::Vec3 velocity{};  // m/s
};

struct BowShotResult {
    LaunchShot shot;
    float draw = 0.0f;     // m the string is drawn, within 0..maxDraw
    float lateral = 0.0f;  // m of the drawing hand off the draw line, from the unclamped draw
    bool valid = false;    // drawn far enough for a shot faster than 1 m/s
};

class Ballistics {
public:
    static constexpr const char* k_GainedEnergy = "thrown weapon gained energy";
    static constexpr const char* k_Steered = "thrown weapon steered in flight";

    // The gravity of the physics world; the simulated world must use this same vector.
    static eng::Vec3 Gravity();
    static eng::Vec3 Position(eng::Vec3 origin, eng::Vec3 velocity, float t);
    static eng::Vec3 Velocity(eng::Vec3 velocity, float t);
    static float Energy(float mass, float speed);  // J

    // World position of the nock pulled back along the bow's forward axis by `draw` (clamped).
    static eng::Vec3 DrawnNock(const SwordDefinition& d, eng::Vec3 bowPos, const eng::Quat& bowRot, float draw);
    // Item-space tip of a bolt seated on the rail.
    static eng::Vec3 SeatedBoltTip(const SwordDefinition& d);
    static LaunchShot CrossbowShot(const SwordDefinition& d, eng::Vec3 crossbowPos, const eng::Quat& crossbowRot);
    // The arrow that the drawing hand at `hand` would loose from the bow.
    static BowShotResult BowShot(const SwordDefinition& d, eng::Vec3 bowPos, const eng::Quat& bowRot, eng::Vec3 hand);

    // Whether a thrown item could have flown from (p0, v0) to (p1, v1) in dt seconds without help.
    // `nearContact` says it may have touched something, which excuses a change of course but never
    // a gain of energy. `reason` is null when plausible.
    static bool FlightPlausible(eng::Vec3 p0, eng::Vec3 v0, eng::Vec3 p1, eng::Vec3 v1, float dt, bool nearContact,
                                const char*& reason);
};

}  // namespace qm
