/*
 * Holds the state of the melee simulation and drives it through time. The registry calls create
 * and remove players and items, the Push calls append samples to their histories, and Advance
 * later consumes the blade samples that lie behind a cutoff, handing neighbouring pairs to
 * ProcessSegment and then letting the strike trackers catch up. The maps own players and items,
 * while m_SwordList holds pointers into the item map in order of registration, so the two must
 * change together. A player has to be added before poses or fists are accepted for that id, and
 * BeginLife separates one life's data from the next.
 */
#include "game/combat/CombatSimulation.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"

namespace qm {

namespace {
// Lies before any sample time, so a stream marked with it is read from its first sample. Equality
// with an infinity is exact, which lets Advance test for it with ==.
constexpr double k_Never = -std::numeric_limits<double>::infinity();
constexpr size_t k_HistoryHint = 256;   // samples; about three seconds at 90 Hz
constexpr size_t k_ScratchTargets = 4;  // initial room; grows with the room's players
constexpr size_t k_ScratchEntries = 8;
constexpr size_t k_ScratchGaps = 128;          // guard intervals of one segment's clash candidates
constexpr double k_PoseExtrapolation = 0.1;    // s a pose may be carried past its newest sample
constexpr float k_MaxLateness = 2.0f;          // s; later arrivals count as this late
// At 0.05 a lasting change in lateness is about half absorbed after 14 observations, since 0.95 to
// the 14th is roughly 0.49.
constexpr float k_LatenessBlend = 0.05f;       // share of each new observation in the average
constexpr float k_JitterWeight = 2.5f;         // mean deviations of lateness the delay covers
constexpr float k_DelayMargin = 0.02f;         // s on top of the late-block window
constexpr float k_FistKnuckleOffset = 0.01f;   // m from the controller toward the knuckles, mirrored
constexpr float k_FistForwardOffset = 0.007f;  // m
constexpr float k_MinArmStrength = 0.05f;
constexpr float k_FistMinRadius = 0.02f;  // m
constexpr float k_FistMinMass = 0.1f;     // kg
constexpr float k_FistExtent = -0.03f;    // m; a fist strikes from just below the grip point
}  // namespace

// The volume slots are sized for the anatomy here, once. The times of the slots have no initial
// value of their own, so they must be invalidated before the first lookup.
CombatSimulation::Combatant::Combatant(int id_, const AnatomyConfig& anatomy) : id(id_), body(k_HistoryHint) {
    for (BodyVolumes& slot : volCache) slot = BodyVolumes(anatomy);
    InvalidateVolumes();
}

// NaN equals nothing, itself included, so no lookup by exact time can match a slot afterwards. The
// slots keep their storage for the next build.
void CombatSimulation::Combatant::InvalidateVolumes() {
    volTimes.fill(std::numeric_limits<double>::quiet_NaN());
    poseCheckTime = std::numeric_limits<double>::quiet_NaN();
    reachAsked = false;
}

CombatSimulation::SwordTrack::SwordTrack(int id_, int ownerId_, ItemKind kind_, const SwordDefinition& def_)
    : id(id_), ownerId(ownerId_), kind(kind_), def(def_), history(k_HistoryHint) {
    guard.spans.reserve(k_HistoryHint);
    // Only a blade that blocks is looked ahead at sample by sample; a shield has its own test.
    if (CanBlock() && !IsShield()) guard.kept.resize(GuardCache::k_KeptSlots);
}

bool CombatSimulation::SwordTrack::Strikes() const { return ItemKinds::Strikes(kind) && def.strikes; }

// A shield blocks whatever its definition says; a striking kind needs canBlock as well.
bool CombatSimulation::SwordTrack::CanBlock() const {
    return kind == ItemKind::Shield || (ItemKinds::Strikes(kind) && def.canBlock);
}

// Dropping the previous sample keeps the next one from being joined to it as a segment, which
// would sweep the blade across the gap. The lateness averages are left alone, so the combat delay
// does not jump when a stream restarts.
void CombatSimulation::SwordTrack::ResetStream() {
    history.Clear();
    hasPrev = false;
    processedUntil = k_Never;
    lastClashByOwner.clear();
    for (auto& entry : trackers) entry.second.Reset();
}

// Members are initialised in the order the header declares them, not the order written here. The
// rotations, solver constants and reach are built from this object's own copies of the anatomy and
// avatar, so those must stay declared ahead of them.
CombatSimulation::CombatSimulation(const GameConfig& cfg)
    : m_Combat(cfg.combat),
      m_Anatomy(cfg.anatomy),
      m_Rotations(m_Anatomy),
      m_Avatar(cfg.avatar),
      m_SolverConstants(m_Avatar),
      m_Reach(m_Avatar, m_Anatomy, m_Rotations),
      m_Sword(cfg.sword),
      m_Shield(cfg.shield),
      m_Net(cfg.net) {
    m_TargetScratch.reserve(k_ScratchTargets);
    m_TargetSkip.reserve(k_ScratchTargets);
    m_ClashScratch.reserve(k_ScratchTargets);
    m_GuardWindows.reserve(k_ScratchTargets);
    m_GuardGaps.reserve(k_ScratchGaps);
    m_GuardMargins.reserve(k_ScratchGaps);
    m_Entries.reserve(k_ScratchEntries);
    // Fewer than two sample points count as two, which also keeps a negative setting from wrapping
    // in the cast. Eight points give 8 * 4 + 4 = 36 entries, the minimum gives 12.
    const size_t inside = static_cast<size_t>(std::max(m_Combat.bladeSamplePoints, 2)) * 4 + 4;
    m_InsidePts.resize(inside);
    m_InsideRegions.resize(inside);
    m_InsideVolumes.resize(inside);
    // One more than the points on the blade line, for the pommel stored after them.
    m_BladePoints.resize(static_cast<size_t>(std::max(m_Combat.bladeSamplePoints, 2)) + 1);
    m_PointVolumes.resize(m_BladePoints.size());
    m_Pending.organs.resize(m_Anatomy.organVolumes.size());
    m_Pending.limbs.resize(m_Anatomy.volumes.size());
    m_Fist = MakeFist();
}

// Reads m_Combat, so it can only run once that is initialised. The floors keep a zero in the
// config from giving a fist with no radius or mass.
SwordDefinition CombatSimulation::MakeFist() const {
    SwordDefinition fist;
    fist.weaponId = "fist";
    fist.displayName = "Fist";
    fist.kind = ItemKind::Fist;
    fist.pommelY = k_FistExtent;
    fist.guardY = k_FistExtent;
    fist.bladeStartY = k_FistExtent;
    fist.blockStartY = k_FistExtent;
    fist.bladeLength = 0.06f;  // m, across the knuckles
    fist.bladeWidth = 0.08f;   // m
    fist.contactRadius = std::max(m_Combat.fistRadius, k_FistMinRadius);
    fist.mass = std::max(m_Combat.fistMass, k_FistMinMass);
    fist.centerOfMass = eng::k_Zero3;
    fist.inertiaTensor = eng::Vec3(0.002f);  // kg·m², a small solid fist
    fist.canSlash = false;
    fist.canThrust = false;
    fist.canBlock = false;
    fist.bluntScale = m_Combat.fistDamageScale;
    return fist;
}

CombatSimulation::Combatant* CombatSimulation::FindCombatant(int id) {
    auto it = m_Combatants.find(id);
    return it != m_Combatants.end() ? &it->second : nullptr;
}

const CombatSimulation::Combatant* CombatSimulation::FindCombatant(int id) const {
    auto it = m_Combatants.find(id);
    return it != m_Combatants.end() ? &it->second : nullptr;
}

CombatSimulation::SwordTrack* CombatSimulation::FindSword(int id) {
    auto it = m_Swords.find(id);
    return it != m_Swords.end() ? &it->second : nullptr;
}

// An id already present keeps its histories, cuts and stun; only the life and the alive flag
// change. Use BeginLife to start clean.
CombatSimulation::Combatant& CombatSimulation::AddCombatant(int id, uint16_t lifeId) {
    auto it = m_Combatants.find(id);
    if (it == m_Combatants.end()) it = m_Combatants.emplace(id, Combatant(id, m_Anatomy)).first;
    it->second.lifeId = lifeId;
    it->second.alive = true;
    return it->second;
}

// Only the two fists go with the player. Other items of that owner stay registered, and Advance
// passes over them while the owner is not found. Strikes under way against the player are dropped
// unresolved.
void CombatSimulation::RemoveCombatant(int id) {
    if (m_Combatants.erase(id) == 0) return;
    RemoveSword(FistId(id, Hand::Left));
    RemoveSword(FistId(id, Hand::Right));
    for (SwordTrack* track : m_SwordList) {
        track->trackers.erase(id);
        track->lastClashByOwner.erase(id);
    }
}

// Clears both directions: the streams of the player's own items, and what other items' trackers
// and clash times hold about this player. Otherwise a strike begun on the old body could carry on
// into the new life.
void CombatSimulation::BeginLife(int id, uint16_t lifeId) {
    Combatant& c = AddCombatant(id, lifeId);
    c.body.Clear();
    c.InvalidateVolumes();
    c.dismember = DismemberState{};
    c.stunStart = k_Never;
    c.stunnedUntil = k_Never;
    for (SwordTrack* track : m_SwordList) {
        if (track->ownerId == id) track->ResetStream();
        auto tracker = track->trackers.find(id);
        if (tracker != track->trackers.end()) tracker->second.Reset();
        track->lastClashByOwner.erase(id);
    }
}

void CombatSimulation::SetAlive(int id, bool alive) {
    if (Combatant* c = FindCombatant(id)) c->alive = alive;
}

// Bodies cached under the old knock must not answer a later query, so they are dropped along with
// the change.
void CombatSimulation::SetKnock(int id, const KnockState& knock) {
    if (Combatant* c = FindCombatant(id)) {
        c->knock = knock;
        c->InvalidateVolumes();
    }
}

void CombatSimulation::SetDismember(int id, const DismemberState& dismember) {
    if (Combatant* c = FindCombatant(id)) {
        c->dismember = dismember;
        c->InvalidateVolumes();
    }
}

// The floor of 0.05 keeps a strength of 0 from reaching later calculations, and anything above 1
// counts as 1.
void CombatSimulation::SetArmStrength(int id, float left, float right) {
    if (Combatant* c = FindCombatant(id)) {
        c->strengthLeft = eng::Clamp(left, k_MinArmStrength, 1.0f);
        c->strengthRight = eng::Clamp(right, k_MinArmStrength, 1.0f);
    }
}

// The id must not be in use: emplace would then keep the old track and the list would hold it
// twice. Storing the address is sound because map nodes stay put until they are erased.
void CombatSimulation::AppendTrack(int swordId, int ownerId, ItemKind kind, const SwordDefinition& def) {
    auto it = m_Swords.emplace(swordId, SwordTrack(swordId, ownerId, kind, def)).first;
    m_SwordList.push_back(&it->second);
}

// A replaced item loses its history and lateness averages and moves to the end of the processing
// order.
CombatSimulation::SwordTrack& CombatSimulation::AddSword(int swordId, int ownerId, ItemKind kind,
                                                         const SwordDefinition* def) {
    RemoveSword(swordId);
    AppendTrack(swordId, ownerId, kind, def != nullptr ? *def : m_Sword);
    return *m_SwordList.back();
}

void CombatSimulation::RemoveSword(int swordId) {
    auto it = m_Swords.find(swordId);
    if (it == m_Swords.end()) return;
    // The list entry has to go first, while the address it is matched by still belongs to a live
    // track.
    m_SwordList.erase(std::remove(m_SwordList.begin(), m_SwordList.end(), &it->second), m_SwordList.end());
    m_Swords.erase(it);
    // A removed item's pair times would otherwise stay for the life of the room.
    for (auto pair = m_LastPairClash.begin(); pair != m_LastPairClash.end();) {
        // Each half of the key is an item id. Going through uint32_t to int32_t restores negative
        // ids, as fists have: 0xfffffffe comes back as -2, the left fist of player 0.
        const auto hi = static_cast<int32_t>(static_cast<uint32_t>(pair->first >> 32));
        const auto lo = static_cast<int32_t>(static_cast<uint32_t>(pair->first & 0xffffffffu));
        pair = (hi == swordId || lo == swordId) ? m_LastPairClash.erase(pair) : std::next(pair);
    }
}

bool CombatSimulation::IsAlive(int id) const {
    const Combatant* c = FindCombatant(id);
    return c != nullptr && c->alive;
}

void CombatSimulation::PushPose(int id, const PoseSnapshot& s) {
    Combatant* c = FindCombatant(id);
    // A pose sent during an earlier life can arrive after the next has begun and must not enter
    // the new history.
    if (c == nullptr || s.lifeId != c->lifeId) return;
    c->body.Add(s);
    // Zero leaves the last known delay in place. A value of 250 becomes 0.25 s, or maxRewind if
    // that is smaller.
    if (s.viewDelayMs != 0) c->viewRewind = std::min(static_cast<float>(s.viewDelayMs) / 1000.0f, m_Combat.maxRewind);
}

// A fist's track is made the first time the hand qualifies and stays registered afterwards. While
// the hand is open, holding or poorly tracked no samples are added, so the stream falls silent and
// Advance comes to treat it as stalled.
void CombatSimulation::PushFists(int id, const PoseSnapshot& s, bool leftFree, bool rightFree) {
    if (!m_Combat.fists) return;
    if (FindCombatant(id) == nullptr) return;
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const bool left = hand == Hand::Left;
        const bool callerFree = left ? leftFree : rightFree;
        const PoseFlags tracked = left ? PoseFlags::LeftTracked : PoseFlags::RightTracked;
        const PoseFlags trusted = left ? PoseFlags::LeftTrusted : PoseFlags::RightTrusted;
        const PoseFlags holding = left ? PoseFlags::LeftHolding : PoseFlags::RightHolding;
        const bool free = callerFree && s.Has(tracked) && s.Has(trusted) && !s.Has(holding);
        if (!free || s.Grip(hand) < m_Combat.fistMinGrip) continue;

        const int fistId = FistId(id, hand);
        SwordTrack* track = FindSword(fistId);
        if (track == nullptr) {
            AppendTrack(fistId, id, ItemKind::Fist, m_Fist);
            track = m_SwordList.back();
        }
        BladeSample sample;
        sample.time = s.time;
        sample.lifeId = s.lifeId;
        sample.flags = BladeFlags::Held | BladeFlags::Trusted;
        if (left) sample.flags = sample.flags | BladeFlags::HeldLeft;
        sample.rotation = s.HandRot(hand);
        // The offset is in the hand's own frame, so its sideways part changes sign between left
        // and right.
        const float x = left ? -k_FistKnuckleOffset : k_FistKnuckleOffset;
        sample.position = s.HandPos(hand) + sample.rotation * eng::Vec3(x, k_FistForwardOffset, 0.0f);
        track->history.Add(sample);
    }
}

void CombatSimulation::PushBlade(int swordId, const BladeSample& s) {
    if (SwordTrack* track = FindSword(swordId)) track->history.Add(s);
}

void CombatSimulation::ObserveLateness(int swordId, double lateness) {
    SwordTrack* track = FindSword(swordId);
    if (track == nullptr) return;
    // One broken clock reading would poison the averages for good, and with them the combat delay
    // of the whole room.
    if (!std::isfinite(lateness)) return;
    // A sample that seems to come from the future counts as on time.
    const float x = eng::Clamp(static_cast<float>(lateness), 0.0f, k_MaxLateness);
    // The deviation is taken from the average before this observation moves it. From zero, a
    // lateness of 0.1 s brings both the average and the jitter to 0.005 s.
    const float e = x - track->lateness;
    track->lateness += k_LatenessBlend * e;
    track->latenessJitter += k_LatenessBlend * (std::fabs(e) - track->latenessJitter);
}

bool CombatSimulation::TrySamplePose(int id, double t, PoseSnapshot& s) const {
    const Combatant* c = FindCombatant(id);
    if (c == nullptr) return false;
    return c->body.Sample(t, static_cast<float>(k_PoseExtrapolation), s);
}

// The worst item sets the delay for the whole room, since Advance uses one cutoff for all.
// Lateness 0.04 and jitter 0.01 give 0.04 + 2.5 * 0.01 = 0.065 s; with a grace window of 0.1 and
// the margin of 0.02 that makes 0.185 s before clamping.
float CombatSimulation::EffectiveCombatDelay() const {
    float worst = 0.0f;
    bool any = false;
    for (const SwordTrack* track : m_SwordList) {
        const float w = track->lateness + k_JitterWeight * track->latenessJitter;
        worst = any ? std::max(worst, w) : w;
        any = true;
    }
    const float b = worst + m_Combat.blockGraceWindow + k_DelayMargin;
    // The upper limit is raised to combatDelay when maxCombatDelay is set below it, so the range
    // is never inverted.
    return eng::Clamp(b, m_Combat.combatDelay, std::max(m_Combat.combatDelay, m_Combat.maxCombatDelay));
}

float CombatSimulation::Rewind() const { return eng::Clamp(m_Combat.attackerViewRewind, 0.0f, m_Combat.maxRewind); }

// Zero means the player has not yet given a usable view delay, and the configured rewind stands
// in.
float CombatSimulation::RewindFor(const Combatant& attacker) const {
    return attacker.viewRewind > 0.0f ? attacker.viewRewind : Rewind();
}

void CombatSimulation::Advance(double now) {
    Hits.clear();
    Clashes.clear();
    DebugSweeps.clear();
    for (auto& entry : m_Combatants) entry.second.InvalidateVolumes();
    // The histories change between Advances, so what the clash tests kept of them goes stale.
    if (++m_Generation == 0) {
        // Generation 0 marks what was never worked out; after a wrap nothing kept may pass as current.
        for (SwordTrack* track : m_SwordList) {
            for (GuardCache::Span& span : track->guard.spans) {
                span.generation = 0;
                span.stepGeneration = 0;
            }
            for (GuardCache::Kept& kept : track->guard.kept) kept.generation = 0;
        }
        m_Generation = 1;
    }

    // Taken once, before the loop, so all items are judged up to the same moment.
    const double cutoff = now - static_cast<double>(EffectiveCombatDelay());
    for (size_t i = 0; i < m_SwordList.size(); ++i) {
        SwordTrack& sword = *m_SwordList[i];
        if (!sword.Strikes()) continue;
        Combatant* owner = FindCombatant(sword.ownerId);
        if (owner == nullptr) continue;

        const int count = sword.history.Count();
        for (int k = sword.history.FirstIndexAfter(sword.processedUntil); k < count; ++k) {
            const BladeSample sample = sword.history.Item(k);
            // The history runs in time order, so the later samples are too new as well. They wait
            // for a later Advance, which resumes after processedUntil.
            if (sample.time > cutoff) break;
            // The first sample of a stream has nothing to pair with and only becomes the start of
            // the next segment.
            if (sword.hasPrev) ProcessSegment(sword, *owner, sword.prev, sample);
            // A copy, so the segment's start outlives the pruning of the history.
            sword.prev = sample;
            sword.hasPrev = true;
            sword.processedUntil = sample.time;
        }
        // A stream that stalled or never started still finishes the strike it was in.
        const bool stalled = sword.processedUntil == k_Never || cutoff - sword.processedUntil > k_StallTime;
        // A live stream's trackers go only as far as its blade has been swept, because samples up
        // to the cutoff may still arrive. With the cutoff at 10.0, a stream processed to 9.8
        // advances to 9.8, while one processed to 9.6 has been silent for over 0.3 s and advances
        // to 10.0.
        AdvanceTrackers(sword, *owner, stalled ? cutoff : sword.processedUntil);
    }

    // Pruning comes after the sweeps, which read poses older than the cutoff by the attacker's
    // rewind. historySeconds therefore has to cover the combat delay plus the largest rewind.
    const double keepFrom = now - static_cast<double>(m_Net.historySeconds);
    for (auto& entry : m_Combatants) entry.second.body.Prune(keepFrom);
    for (SwordTrack* track : m_SwordList) track->history.Prune(keepFrom);
}

}  // namespace qm
