#pragma once
// Gathers the sub-steps in which one item touches one body into strikes. A strike starts on the
// first entry that may strike, may swap its primary contact for a stronger one early on, measures
// how deep the blade went, remembers the first entry into each severable volume, and finishes once
// the blade has been out for a grace time or the strike has lasted too long. Then the tracker
// waits until the blade has been apart long enough before it arms again.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "game/combat/ContactInfo.h"
#include "game/combat/EntryCandidate.h"
#include "game/config/CombatConfig.h"
#include "game/core/WorldShape.h"

namespace qm {

class BodyVolumes;

struct LimbEntry {
    bool has = false;
    ContactInfo contact;
    eng::Vec3 penDir;    // penetration direction of that contact
    float depth = 0.0f;  // m, deepest point reached along penDir inside the volume
};

// A finished strike, handed to resolution.
struct PendingStrike {
    ContactInfo primary;
    float pathDepth = 0.0f;  // m
    std::vector<WorldShape> organs;
    bool held = false;
    double start = 0.0;
    double lastClashAtEntry = -std::numeric_limits<double>::infinity();
    std::vector<LimbEntry> limbs;
};

// What the sweep of one sub-step found inside the target's volumes.
struct InsidePoints {
    std::span<const eng::Vec3> points;
    std::span<const RegionType> regions;
    std::span<const int> volumes;
};

class StrikeTracker {
public:
    enum class Phase : uint8_t { Idle = 0, Active = 1, Cooldown = 2 };

    StrikeTracker(const CombatConfig& cfg, int organCount, int volumeCount);

    void Reset();

    Phase State = Phase::Idle;
    double LastContactTime = -std::numeric_limits<double>::infinity();

    // One sub-step's observation. `inside` holds the blade points found inside volumes.
    void Observe(double t, bool contact, std::span<const EntryCandidate> entries, const BodyVolumes* volumes,
                 bool canStrike, bool held, const InsidePoints& inside, double lastClash);
    void SetPrimary(const ContactInfo& entry, float score, const BodyVolumes* volumes, double lastClash);
    // Whether Observe with these entries takes one of them as the strike's primary contact, and with
    // it a copy of the body's organs.
    bool TakesPrimary(double t, std::span<const EntryCandidate> entries, bool canStrike) const;
    // True when a strike finished at t; it is filled into `strike`.
    bool Advance(double t, PendingStrike& strike);

private:
    CombatConfig m_Cfg;
    std::vector<WorldShape> m_OrganSnapshot;
    std::vector<LimbEntry> m_Limbs;
    double m_Start = 0.0;
    double m_FinalizedAt = -std::numeric_limits<double>::infinity();
    ContactInfo m_Primary;
    float m_PrimaryScore = 0.0f;
    eng::Vec3 m_PenDir;
    float m_PathDepth = 0.0f;
    bool m_Held = false;
    double m_ClashAtPrimary = -std::numeric_limits<double>::infinity();
};

}  // namespace qm
