#include "game/combat/Ballistics.h"

#include "engine/math/Scalar.h"
#include "game/config/SwordDefinition.h"

namespace qm {

namespace {

constexpr eng::Vec3 k_Gravity{0.0f, -9.81f, 0.0f};  // m/s²
constexpr float k_MinFlightStep = 0.0001f;          // s; shorter steps say nothing about the flight
// Allowance on the energy per unit mass of a thrown item: sample noise grows with speed, and a
// hand-thrown item may still be pushed a little as it leaves the hand.
constexpr float k_EnergySpeedShare = 0.075f;  // of the start speed squared
constexpr float k_EnergySlack = 2.5f;         // J/kg
constexpr float k_MaxSteering = 60.0f;        // m/s² of acceleration beyond gravity while untouched
constexpr float k_MinDirection = 1e-6f;       // m²; a shorter rest-to-nock line has no direction
constexpr float k_MinShotSpeed = 1.0f;        // m/s; slower is no shot

// Kinetic plus potential energy per unit mass.
float EnergyPerMass(eng::Vec3 p, eng::Vec3 v) { return 0.5f * eng::LengthSquared(v) - k_Gravity.y * p.y; }

}  // namespace

eng::Vec3 Ballistics::Gravity() { return k_Gravity; }

eng::Vec3 Ballistics::Position(eng::Vec3 origin, eng::Vec3 velocity, float t) {
    return origin + velocity * t + 0.5f * k_Gravity * t * t;
}

eng::Vec3 Ballistics::Velocity(eng::Vec3 velocity, float t) { return velocity + k_Gravity * t; }

float Ballistics::Energy(float mass, float speed) { return 0.5f * mass * speed * speed; }

eng::Vec3 Ballistics::DrawnNock(const SwordDefinition& d, eng::Vec3 bowPos, const eng::Quat& bowRot, float draw) {
    return bowPos + bowRot * (d.nockLocal - eng::k_Forward * eng::Clamp(draw, 0.0f, d.maxDraw));
}

eng::Vec3 Ballistics::SeatedBoltTip(const SwordDefinition& d) {
    return eng::Vec3(0.0f, d.restLocal.y, d.latchLocal.z + d.projectileLength);
}

LaunchShot Ballistics::CrossbowShot(const SwordDefinition& d, eng::Vec3 crossbowPos, const eng::Quat& crossbowRot) {
    return LaunchShot{crossbowPos + crossbowRot * SeatedBoltTip(d),
                      (crossbowRot * eng::k_Forward) * d.LaunchSpeed(0.0f)};
}

BowShotResult Ballistics::BowShot(const SwordDefinition& d, eng::Vec3 bowPos, const eng::Quat& bowRot, eng::Vec3 hand) {
    const eng::Vec3 forward = bowRot * eng::k_Forward;
    const eng::Vec3 nock = bowPos + bowRot * d.nockLocal;
    const eng::Vec3 rest = bowPos + bowRot * d.restLocal;

    BowShotResult result;
    // How far the hand is behind the nock along the bow's axis, and how far off that axis.
    const float rawDraw = eng::Dot(forward, nock - hand);
    result.lateral = eng::Length(hand - (nock - forward * rawDraw));
    result.draw = eng::Clamp(rawDraw, 0.0f, d.maxDraw);

    const eng::Vec3 drawnNock = DrawnNock(d, bowPos, bowRot, result.draw);
    const eng::Vec3 line = rest - drawnNock;
    // With the nock on the rest the arrow can only follow the bow.
    const eng::Vec3 direction = eng::LengthSquared(line) > k_MinDirection ? eng::Normalized(line) : forward;
    const float speed = d.LaunchSpeed(result.draw);
    result.shot.origin = drawnNock + direction * d.projectileLength;
    result.shot.velocity = direction * speed;
    result.valid = result.draw >= d.minDraw && speed * speed > k_MinShotSpeed * k_MinShotSpeed;
    return result;
}

bool Ballistics::FlightPlausible(eng::Vec3 p0, eng::Vec3 v0, eng::Vec3 p1, eng::Vec3 v1, float dt, bool nearContact,
                                 const char*& reason) {
    reason = nullptr;
    if (dt <= k_MinFlightStep) return true;
    const float allowance = k_EnergySpeedShare * eng::LengthSquared(v0) + k_EnergySlack;
    if (EnergyPerMass(p1, v1) > EnergyPerMass(p0, v0) + allowance) {
        reason = k_GainedEnergy;
        return false;
    }
    // Touching a body or a wall may turn an item any way; only free flight must follow gravity.
    if (nearContact) return true;
    const eng::Vec3 steering = (v1 - v0) / dt - k_Gravity;
    if (eng::Length(steering) > k_MaxSteering) {
        reason = k_Steered;
        return false;
    }
    return true;
}

}  // namespace qm
