#pragma once
// The server's checks on what a prop's owner reports, and the owner's test for a prop at rest,
// without the scene. Every refusal is silent: the report is dropped and the last accepted state
// stays.
//
// Sources: PropChecks.cpp.

#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/net/records/PropRecords.h"

namespace qm {

class PropChecks {
public:
    static constexpr float k_ArenaHalfExtent = 150.0f;  // m, |x| and |z|
    static constexpr float k_MinY = -30.0f;             // m
    static constexpr float k_MaxY = 80.0f;              // m
    static constexpr float k_MaxSpeed = 30.0f;          // m/s
    static constexpr double k_MaxClockSkew = 1.5;       // s between a report's time and the server's
    static constexpr float k_SendHomeY = -12.0f;        // m below which a prop goes home
    static constexpr double k_SameInstant = 0.005;      // s
    static constexpr float k_SameInstantStep = 0.75f;   // m a report within 5 ms may move
    static constexpr double k_StepCap = 0.5;            // s of travel a later report is allowed
    static constexpr float k_StepSpeed = 30.0f;         // m/s
    static constexpr float k_StepSlack = 0.6f;          // m
    static constexpr float k_RestJump = 4.0f;           // m a rest report may lie from the prop
    static constexpr float k_HoldReach = 2.0f;          // m a holding hand may be from the prop's origin
    static constexpr float k_BreakReach = 3.0f;         // m a break may be from the prop
    static constexpr float k_MaxBreakBlow = 20.0f;      // m/s a break's blow is clamped to
    static constexpr float k_RequestReach = 4.5f;       // m from the requester's head
    static constexpr float k_FastGrab = 4.0f;           // m/s above which another client's prop is not taken by a grab
    static constexpr float k_FastPush = 1.2f;           // m/s for a push
    static constexpr double k_RecentSample = 0.4;       // s
    static constexpr float k_HitMinSpeed = 0.6f;        // m/s below which a touch is no blow
    static constexpr double k_HitSpacing = 0.25;        // s of server time between two accepted hits
    static constexpr double k_PeakWindow = 0.6;         // s a peak speed stays the peak
    static constexpr double k_PeakTrust = 0.8;          // s a peak speed is used for a hit
    static constexpr float k_PeakFactor = 1.35f;
    static constexpr float k_PeakSlack = 1.5f;            // m/s
    static constexpr float k_MaxHitSpeed = 18.0f;         // m/s
    static constexpr float k_StillSpeedSq = 0.0009f;      // (m/s)^2
    static constexpr float k_StillSpinSq = 0.0025f;       // (rad/s)^2
    static constexpr float k_StillTime = 0.35f;           // s still before a rest is reported
    static constexpr float k_MinRotationLength = 0.001f;  // a rotation shorter than this has no direction

    // Finite, inside the arena box, slower than 30 m/s and within 1.5 s of the server's time.
    static bool Plausible(eng::Vec3 position, eng::Vec3 velocity, double time, double now);
    // How far a report may lie from the last accepted one, dt seconds later.
    static float AllowedStep(double dt);
    // The rotation of a report normalised; none for a non-finite or near-zero one. A zero rotation
    // passes as zero where `zeroAllowed` (the unused rotations of a hold).
    static std::optional<eng::Quat> CheckedRotation(const eng::Quat& rotation, bool zeroAllowed);
    // A hold report with finite hand places within reach and valid hand bytes, its rotations checked
    // and normalised; none when it is to be ignored.
    static std::optional<PropHold> CheckedHold(const PropHold& hold);
    // The speed the server grants a claimed blow.
    static float HitSpeed(float claimed, float peak, float lastSpeed, bool peakRecent);
    // A held holder still counts as down from its knock-down's start until start + fall + down + rise.
    static bool HolderDown(double knockStart, float downFor, double now);
    // The owner's test of a prop lying still.
    static bool Still(bool held, bool asleep, eng::Vec3 velocity, eng::Vec3 angularVelocity);
};

}  // namespace qm
