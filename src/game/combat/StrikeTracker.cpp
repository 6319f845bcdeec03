/*
 * Runs a three-phase machine over the contacts of one item with one body. Observe moves Idle to
 * Active and collects the primary contact, its depth and the limb entries; Advance moves Active to
 * Cooldown, handing out the strike, and later Cooldown to Idle. The two share LastContactTime,
 * which Observe writes and Advance measures gaps from, so both need times from the same clock.
 */
#include "game/combat/StrikeTracker.h"

#include <algorithm>

#include "game/combat/BodyVolumes.h"
#include "game/combat/DamageModel.h"

namespace qm {

namespace {
// Subtracting minus infinity from a time gives plus infinity, so a wait measured from it counts as
// already over.
constexpr double k_Never = -std::numeric_limits<double>::infinity();

eng::Vec3 PenetrationDir(const ContactInfo& contact, const CombatConfig& cfg) {
    return DamageModel::Classify(contact, cfg).penetrationDir;
}
}  // namespace

// The counts are raised to 0 first, since a negative int cast to size_t would ask for a huge
// vector. The config is copied, so later changes to the caller's object do not reach this tracker.
StrikeTracker::StrikeTracker(const CombatConfig& cfg, int organCount, int volumeCount)
    : m_Cfg(cfg),
      m_OrganSnapshot(static_cast<size_t>(std::max(organCount, 0))),
      m_Limbs(static_cast<size_t>(std::max(volumeCount, 0))) {}

// The primary, depth and limb entries may stay stale, because the next strike overwrites them
// before they are read.
void StrikeTracker::Reset() {
    State = Phase::Idle;
    LastContactTime = k_Never;
    m_FinalizedAt = k_Never;
}

void StrikeTracker::Observe(double t, bool contact, std::span<const EntryCandidate> entries, const BodyVolumes* volumes,
                            bool canStrike, bool held, const InsidePoints& inside, double lastClash) {
    const bool hasEntries = !entries.empty();
    // Recorded before the Cooldown return below, so a blade that stays in touch keeps pushing back
    // the moment the tracker can arm again.
    if (hasEntries || contact) LastContactTime = t;

    const EntryCandidate* best = nullptr;
    for (const EntryCandidate& entry : entries) {
        if (best == nullptr || entry.score > best->score) best = &entry;
    }

    if (State == Phase::Cooldown) return;
    // A true result implies at least one entry, so best is not null where it is dereferenced
    // below.
    const bool primary = TakesPrimary(t, entries, canStrike);
    if (State == Phase::Idle && !primary) return;

    if (State == Phase::Idle) {
        m_Start = t;
        State = Phase::Active;
        m_Held = held;
        for (LimbEntry& limb : m_Limbs) limb = LimbEntry{};
        SetPrimary(best->contact, best->score, volumes, lastClash);
    } else if (primary) {
        // A swap restarts the path depth but keeps m_Start, m_Held and the limb entries, so
        // repeated swaps cannot stretch the selection window.
        SetPrimary(best->contact, best->score, volumes, lastClash);
    }

    for (const EntryCandidate& entry : entries) {
        if (!entry.severable || entry.volume < 0 || entry.volume >= static_cast<int>(m_Limbs.size())) continue;
        LimbEntry& limb = m_Limbs[static_cast<size_t>(entry.volume)];
        // The first entry fixes the point and direction from which this limb's depth is measured;
        // later entries into the same volume are ignored.
        if (limb.has) continue;
        limb.has = true;
        limb.contact = entry.contact;
        limb.penDir = PenetrationDir(entry.contact, m_Cfg);
        limb.depth = 0.0f;
    }

    const size_t count = std::min({inside.points.size(), inside.regions.size(), inside.volumes.size()});
    for (size_t i = 0; i < count; ++i) {
        const eng::Vec3 p = inside.points[i];
        // Only points in the primary's region deepen the path. Depth is the furthest reach along
        // the entry direction: points at 0.03, 0.08 and then 0.02 leave 0.08, and points behind
        // the entry leave it unchanged.
        if (inside.regions[i] == m_Primary.region) {
            m_PathDepth = std::max(m_PathDepth, eng::Dot(p - m_Primary.point, m_PenDir));
        }
        const int v = inside.volumes[i];
        if (v >= 0 && v < static_cast<int>(m_Limbs.size())) {
            LimbEntry& limb = m_Limbs[static_cast<size_t>(v)];
            if (limb.has) limb.depth = std::max(limb.depth, eng::Dot(p - limb.contact.point, limb.penDir));
        }
    }
}

// Changes nothing and does not read LastContactTime, so asking just before Observe with the same
// arguments gives the answer Observe will act on. canStrike gates only the start of a strike, not
// a later swap, and an equal score does not swap.
bool StrikeTracker::TakesPrimary(double t, std::span<const EntryCandidate> entries, bool canStrike) const {
    if (entries.empty() || State == Phase::Cooldown) return false;
    if (State == Phase::Idle) return canStrike;
    // Early in a strike a stronger entry takes over: the first graze is rarely the blow. The
    // strongest entry has the highest score, compared as Observe compares them.
    float best = entries[0].score;
    for (const EntryCandidate& entry : entries) best = std::max(best, entry.score);
    return t - m_Start <= m_Cfg.primarySelectWindow && best > m_PrimaryScore;
}

void StrikeTracker::SetPrimary(const ContactInfo& entry, float score, const BodyVolumes* volumes, double lastClash) {
    m_Primary = entry;
    m_PrimaryScore = score;
    m_PathDepth = 0.0f;
    m_ClashAtPrimary = lastClash;
    m_PenDir = PenetrationDir(entry, m_Cfg);
    // The copy is skipped when the body has more organs than the snapshot has slots.
    if (volumes != nullptr && volumes->organs.size() <= m_OrganSnapshot.size()) volumes->CopyOrgansTo(m_OrganSnapshot);
}

bool StrikeTracker::Advance(double t, PendingStrike& strike) {
    switch (State) {
        case Phase::Active:
            // The duration limit ends a strike even while the blade is still in contact.
            if (t - LastContactTime > m_Cfg.exitGrace || t - m_Start >= m_Cfg.maxStrikeDuration) {
                strike.primary = m_Primary;
                strike.pathDepth = m_PathDepth;
                strike.organs = m_OrganSnapshot;
                strike.limbs = m_Limbs;
                strike.held = m_Held;
                strike.start = m_Start;
                strike.lastClashAtEntry = m_ClashAtPrimary;
                m_FinalizedAt = t;
                State = Phase::Cooldown;
                return true;
            }
            return false;
        case Phase::Cooldown:
            // Both waits must pass. With a last contact at 10.0, a finish at 10.1, a separation of
            // 0.2 and a rehit interval of 0.5, the tracker arms at the first call from 10.6 on.
            if (t - LastContactTime >= m_Cfg.rearmSeparation && t - m_FinalizedAt >= m_Cfg.minRehitInterval) {
                State = Phase::Idle;
            }
            return false;
        case Phase::Idle:
            return false;
    }
    return false;
}

}  // namespace qm
