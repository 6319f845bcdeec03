#pragma once
// The server's lag-compensated melee simulation. The combat authority feeds it every accepted pose
// and blade sample and tells it of lives, deaths, cuts, knock-downs and arm strength; once a frame
// it calls Advance with the server time and reads Hits and Clashes. Blade segments are processed
// once they are older than the effective combat delay, each target is rewound by the attacker's
// view delay, the blade is swept through the target's hit volumes, and strike trackers gather the
// contacts into strikes that the damage model resolves.
//
// Main thread only. The scratch buffers are shared by every call, so no call may run inside another.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Skeleton.h"
#include "game/combat/BodyReach.h"
#include "game/combat/BodyVolumes.h"
#include "game/combat/ClashResult.h"
#include "game/combat/EntryCandidate.h"
#include "game/combat/HitResult.h"
#include "game/combat/ProjectileContact.h"
#include "game/combat/StrikeTracker.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/config/CombatConfig.h"
#include "game/config/NetConfig.h"
#include "game/config/ShieldDefinition.h"
#include "game/config/SwordDefinition.h"
#include "game/core/DismemberState.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/KnockState.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

struct GameConfig;

class CombatSimulation {
public:
    static constexpr double k_ClashStep = 1.0 / 90.0;  // s, step of the late-block look-ahead
    static constexpr double k_StallTime = 0.3;         // s of silence after which a stream counts as stalled
    static constexpr int k_VolumeSlots = 16;           // rewound bodies cached per combatant

    // One blade sweep sub-step, recorded for the debug view.
    struct DebugSweep {
        eng::Vec3 bladeBase;  // blade start at the sub-step's end
        eng::Vec3 bladeTip;
        uint8_t kind = 0;  // 0 no contact, 1 body contact, 2 clash with an item or shield
    };

    // One simulated player.
    class Combatant {
    public:
        Combatant(int id, const AnatomyConfig& anatomy);

        int id = 0;
        SnapshotBuffer<PoseSnapshot> body;
        bool alive = true;
        uint16_t lifeId = 0;
        double stunStart = -std::numeric_limits<double>::infinity();  // s, parry stun window
        double stunnedUntil = -std::numeric_limits<double>::infinity();
        DismemberState dismember;
        KnockState knock;
        float viewRewind = 0.0f;  // s, the player's own view delay, capped
        float strengthLeft = 1.0f;
        float strengthRight = 1.0f;
        Skeleton skeleton;
        // Rewound volumes keyed by exact time. The end of one sub-step serves as the next one's
        // start, and the attackers of a frame mostly share their sub-step times, so one slot for
        // each time a frame asks for spares nearly every solve.
        std::array<BodyVolumes, k_VolumeSlots> volCache;
        std::array<double, k_VolumeSlots> volTimes;
        int volNext = 0;
        // The last time asked whether a body can be posed for, and the answer: every attacker's
        // first sub-step of a frame starts at the same rewound time.
        double poseCheckTime = std::numeric_limits<double>::quiet_NaN();
        bool poseCheckFound = false;
        // Where the body can be over the last rewound window asked for: the attackers of a frame
        // mostly share their segments' windows.
        BodyReach::Window reach;
        bool reachAsked = false;

        void InvalidateVolumes();
    };

    // What the clash tests of one Advance learn about an item's history, so that the many attackers
    // and sub-steps meeting it do not work it out again. Marked with the Advance it belongs to.
    struct GuardCache {
        // The blocking span of one stored sample, and how far any point of the span can be from it
        // until the next sample.
        struct Span {
            double time = 0.0;  // s, of the sample
            eng::Vec3 base;
            eng::Vec3 tip;
            float drift = 0.0f;  // m
            // m; how far the blended span can stray from the straight blend of this span and the
            // next, the rotation turning along an arc rather than a chord
            float bulge = 0.0f;
            // m; how the span's ends move to the next sample's, so each blend between them is one
            // multiply and add
            eng::Vec3 baseStep;
            eng::Vec3 tipStep;
            // m/s, the drift over the time to the next sample; infinite when the two are too close
            // to blend
            float rate = 0.0f;
            uint32_t generation = 0;
            uint32_t stepGeneration = 0;  // of baseStep, tipStep and rate
        };
        std::vector<Span> spans;  // by history index
        // A strict sample asked for, with its blocking span.
        struct Kept {
            double time = 0.0;  // s
            uint32_t generation = 0;
            bool found = false;
            BladeSample sample;
            eng::Vec3 base;  // the blocking span of that sample, when found
            eng::Vec3 tip;
        };
        // The strict samples asked for in this Advance, one slot for each hash of the time: a
        // sub-step's end is the next one's start, and the attackers of a frame mostly share their
        // sub-step times, so many attackers look ahead at the same times of one guard. A later time
        // with the same hash takes the slot. Empty for an item that never blocks.
        static constexpr size_t k_KeptSlots = 128;
        std::vector<Kept> kept;
    };

    // One simulated item.
    class SwordTrack {
    public:
        SwordTrack(int id, int ownerId, ItemKind kind, const SwordDefinition& def);

        int id = 0;
        int ownerId = 0;
        ItemKind kind = ItemKind::Sword;
        SwordDefinition def;
        SnapshotBuffer<BladeSample> history;
        double processedUntil = -std::numeric_limits<double>::infinity();
        bool hasPrev = false;
        BladeSample prev;
        std::map<int, StrikeTracker> trackers;   // by target combat id
        std::map<int, double> lastClashByOwner;  // by the other player's combat id
        float lateness = 0.0f;                   // s, smoothed arrival lateness of samples
        float latenessJitter = 0.0f;             // s, its mean deviation
        GuardCache guard;

        bool IsFist() const { return kind == ItemKind::Fist; }
        bool IsShield() const { return kind == ItemKind::Shield; }
        bool Strikes() const;
        bool CanBlock() const;
        void ResetStream();
    };

    explicit CombatSimulation(const GameConfig& cfg);

    // Registry.
    Combatant& AddCombatant(int id, uint16_t lifeId);
    void RemoveCombatant(int id);
    void BeginLife(int id, uint16_t lifeId);
    void SetAlive(int id, bool alive);
    void SetKnock(int id, const KnockState& knock);
    void SetDismember(int id, const DismemberState& dismember);
    void SetArmStrength(int id, float left, float right);
    // Replaces any track of that id; without a definition the config's default item is used.
    SwordTrack& AddSword(int swordId, int ownerId, ItemKind kind, const SwordDefinition* def);
    void RemoveSword(int swordId);
    const std::map<int, Combatant>& Combatants() const { return m_Combatants; }
    const std::map<int, SwordTrack>& Swords() const { return m_Swords; }
    bool IsAlive(int id) const;

    // Inputs.
    void PushPose(int id, const PoseSnapshot& s);
    void PushFists(int id, const PoseSnapshot& s, bool leftFree, bool rightFree);
    void PushBlade(int swordId, const BladeSample& s);
    // Server time at arrival minus the sample's time.
    void ObserveLateness(int swordId, double lateness);
    bool TrySamplePose(int id, double t, PoseSnapshot& s) const;

    // Time base.
    float EffectiveCombatDelay() const;
    float Rewind() const;
    float RewindFor(const Combatant& attacker) const;

    // Processes every blade segment that is old enough; Hits, Clashes and DebugSweeps hold the
    // results until the next call.
    void Advance(double now);

    // One step of an arrow or bolt from a to b, ending at server time t.
    bool SweepProjectile(int shooterId, eng::Vec3 a, eng::Vec3 b, double t, float radius, eng::Vec3 velocity,
                         float mass, ProjectileContact& hit);

    // Rewound queries.
    // The hit volumes are posed whole; the organ volumes only on request (BodyVolumes::PoseOrgans
    // with the anatomy).
    BodyVolumes* VolumesAt(Combatant& c, double t, const BodyVolumes* avoid);
    // Whether VolumesAt would give a body for t, without posing one.
    bool HasVolumesAt(Combatant& c, double t) const;
    const AnatomyConfig& Anatomy() const { return m_Anatomy; }
    GripKind GripAt(const SwordTrack& sword, const Combatant& owner, double t, Hand& holding) const;
    eng::Vec3 ItemPointVelocity(const SwordTrack& s, double t, eng::Vec3 point, bool& ok) const;
    eng::Vec3 BladePointVelocity(const SwordTrack& s, double t, eng::Vec3 point, bool& ok) const {
        return ItemPointVelocity(s, t, point, ok);
    }
    bool ShieldUsable(const BladeSample& s, const Combatant& holder) const;

    // Fists: two virtual items per player with ids derived from its combat id.
    static constexpr int FistId(int id, Hand hand) { return hand == Hand::Left ? -2 * id - 2 : -2 * id - 3; }
    static constexpr bool IsFistId(int swordId) { return swordId < -1; }
    static constexpr Hand FistHand(int swordId) {
        if (swordId >= -1) return Hand::None;
        return swordId % 2 == 0 ? Hand::Left : Hand::Right;
    }

    const CombatConfig& Combat() const { return m_Combat; }
    const SwordDefinition& Fist() const { return m_Fist; }

    // How many attacker-target pairs the segments met (each segment and target within the first
    // reach test counting once), how many were passed over because the target's bound over the
    // segment's rewound window was clear of the blade's, and, when CheckSkips is set, how many of
    // those the full sweep found a volume within reach of after all (none, while the bounds hold).
    struct PairCounts {
        int64_t pairs = 0;
        int64_t skipped = 0;
        int64_t missed = 0;
    };

    std::vector<HitResult> Hits;
    std::vector<ClashResult> Clashes;
    std::vector<DebugSweep> DebugSweeps;
    bool RecordDebug = false;
    // Sweeps the pairs the bounds pass over all the same and counts those it finds anything in:
    // the results stay the same, only slower.
    bool CheckSkips = false;
    PairCounts Pairs;

private:
    // The attacker's item over one sub-step of a segment.
    struct SubStep {
        eng::Vec3 posA;
        eng::Quat rotA;
        double ta = 0.0;
        eng::Vec3 posB;
        eng::Quat rotB;
        double tb = 0.0;
        float rewind = 0.0f;  // s the targets are judged earlier than the blade
        eng::Vec3 linVel;     // m/s
        eng::Vec3 angVel;     // rad/s
        eng::Vec3 comB;       // centre of mass at the sub-step's end
        // The blocking span at the sub-step's start and end, which every guard's test shares.
        eng::Vec3 blockBaseA;
        eng::Vec3 blockTipA;
        eng::Vec3 blockBaseB;
        eng::Vec3 blockTipB;
        // m the attacker's spans are surely nearer the segment's end span than the segment's whole
        // drift, at the sub-step's end and over all of it: the guard bounds of a late sub-step are
        // tighter, with less of the blend left to run.
        float endSpared = 0.0f;
        float spanSpared = 0.0f;
        float subDt = 0.0f;  // s
        int index = 0;       // 1 for the segment's first sub-step
        // Velocity of the attacker's item at a world point at the sub-step's end.
        eng::Vec3 VelocityAt(eng::Vec3 p) const { return linVel + eng::Cross(angVel, p - comB); }
    };

    SwordDefinition MakeFist() const;
    // VolumesAt with only the centres and bounding radii of the hit volumes sure to be placed (see
    // BodyVolumes::BuildHitBounds); the sweeps finish a volume with m_Rotations when they test it.
    BodyVolumes* BoundsAt(Combatant& c, double t, const BodyVolumes* avoid);
    Combatant* FindCombatant(int id);
    const Combatant* FindCombatant(int id) const;
    SwordTrack* FindSword(int id);
    void AppendTrack(int swordId, int ownerId, ItemKind kind, const SwordDefinition& def);

    // Segment work.
    // Places the swept blade points (and the pommel) of one sub-step, which every target shares; a
    // later sub-step of the segment takes its start points from the last one's ends.
    void PlaceBladePoints(const SwordDefinition& d, const SubStep& step, int points, bool pommel);
    void ProcessSegment(SwordTrack& sword, Combatant& owner, const BladeSample& a, const BladeSample& b);
    // Sweeps the points placed by PlaceBladePoints.
    // The target's body at the sub-step's start (rewound to `startTime`) is only read where a ray
    // meets a volume, so it is posed then.
    bool SweepTarget(const SwordDefinition& d, StrikeTracker& tracker, const SubStep& step, Combatant& target,
                     double startTime, BodyVolumes& volsB, bool canStrike, bool held, double lastClash);
    // Where the target's hit volumes can be at every time of the rewound window t0..t1 that a sweep
    // may pose them for, or null when that is not bounded.
    const BodyReach::Window* TargetReach(Combatant& target, double t0, double t1);
    // A target passed over still finishes the strike it is in, as the sub-step's sweep would.
    void AdvanceSkipped(SwordTrack& sword, Combatant& owner, Combatant& target, const SubStep& step);
    ContactInfo BuildContact(const SwordDefinition& d, int vol, float bladeFrac, eng::Vec3 point, eng::Vec3 normal,
                             double time, const SubStep& step, const BodyVolumes& volsA, const BodyVolumes& volsB,
                             float& score) const;

    // Clashes and shields.
    // m, far above the rounding of the distances and drifts compared, so only sure misses are skipped.
    static constexpr float k_GuardSlack = 0.01f;
    static constexpr double k_ClashTimeSlack = 1e-9;  // s, so a boundary time computed twice still counts
    static constexpr float k_ClashMinGap = 1e-5f;     // m; closer than this the gap has no direction
    // What one segment's clash tests may skip against one guard: the guard's stored spans in the
    // segment's reach of time, and for the interval after each a lower bound on the distance
    // between any attacker span of the segment and the guard's span.
    struct GuardWindow {
        bool usable = false;                      // false: nothing may be skipped
        int first = 0;                            // history index of the first entry
        int count = 0;                            // entries
        int samples = 0;                          // the guard's history count
        const GuardCache::Span* spans = nullptr;  // the guard's, from `first` on
        size_t offset = 0;                        // of the first entry's bound in m_GuardGaps
        // The look-ahead steps of one sub-step that were surely out of reach, each with how much it
        // had to spare, carry over to the next sub-step less how far either side can move between.
        int steps = 0;            // look-ahead steps kept
        size_t marginOffset = 0;  // of the first step's margin in m_GuardMargins
        int marginStep = -1;      // the sub-step whose margins are kept
        float stepMove = 0.0f;    // m, the most the gap can shrink from one sub-step to the next
        // The guard is surely out of reach of every look-ahead step of the segment.
        bool apart = false;
    };
    // The attacker's side of the windows for the segment from a to b.
    void OpenSegmentGuard(const SwordDefinition& d, const BladeSample& a, const BladeSample& b, int substeps);
    // How much less than the segment's whole drift the attacker's span after `done` of its
    // `substeps` sub-steps can be from its span at the segment's end.
    float SegmentDriftSpared(int done, int substeps) const;
    GuardWindow OpenGuardWindow(SwordTrack& other, const BladeSample& a, const BladeSample& b, float rewind,
                                size_t offset, size_t marginOffset);
    // The history interval whose samples blend into the strict sample at t (the last sample's
    // index when t is its time), or -1 when there is no strict sample at t. `cursor` carries the
    // search from one call to the next for rising times (start it at -1). The three are inline: the
    // look-ahead asks them for nearly every guard and step.
    inline int GuardInterval(const GuardWindow& w, const SwordTrack& other, double t, int& cursor) const;
    // How much further than `reach` the guard's span at t, in the history interval `index`, surely
    // is from the attacker's span a-b at the sub-step's end: positive only when it surely is.
    inline float GuardSpare(const GuardWindow& w, int index, double t, eng::Vec3 a, eng::Vec3 b, float reach);
    // True when the guard moving from t0 to t1 surely passes no attacker span of the segment within
    // `tolerance`, or when a sample is missing; `spared` as SubStep::spanSpared.
    bool GuardCrossingApart(const GuardWindow& w, const SwordTrack& other, double t0, double t1, float tolerance,
                            float spared);
    // True when the window's bounds leave the guard out of reach, with `reach` between the items,
    // at every look-ahead step of the segment, so that the steps need not be walked.
    bool GuardWindowApart(const GuardWindow& w, float reach);
    // The window's lower bound for the history interval `index`; minus infinity outside the window.
    inline float GuardGap(const GuardWindow& w, int index);
    float WorkOutGuardGap(const GuardWindow& w, size_t entry);

    bool TestClash(SwordTrack& sword, Combatant& owner, SwordTrack& other, const SubStep& step, GuardWindow& window);
    bool TestShield(SwordTrack& sword, Combatant& owner, SwordTrack& other, const SubStep& step);
    void RegisterClash(SwordTrack& sword, Combatant& owner, const SwordTrack& other, Combatant& otherOwner, double t,
                       eng::Vec3 point, eng::Vec3 n, eng::Vec3 vA, eng::Vec3 vD);
    // The other item's strict sample at t when it belongs to its owner's current life.
    bool LifeSample(const SwordTrack& other, const Combatant& otherOwner, double t, BladeSample& s) const;
    // The same, with the sample's blocking span, kept for the rest of the Advance by time.
    bool LifeSampleKept(SwordTrack& other, const Combatant& otherOwner, double t, BladeSample& s, eng::Vec3& base,
                        eng::Vec3& tip);
    const GuardCache::Span& GuardSpan(SwordTrack& other, int index);

    // Strikes.
    StrikeTracker& GetTracker(SwordTrack& sword, int targetId);
    void AdvanceTrackers(SwordTrack& sword, Combatant& owner, double t);
    void Resolve(SwordTrack& sword, Combatant& owner, int targetId, PendingStrike& ps);

    static float Sqr(float x) { return x * x; }

    CombatConfig m_Combat;
    AnatomyConfig m_Anatomy;
    VolumeRotations m_Rotations;  // of m_Anatomy's volumes
    AvatarConfig m_Avatar;
    SolverConstants m_SolverConstants;  // of m_Avatar
    BodyReach m_Reach;                  // of m_Avatar and m_Anatomy
    SwordDefinition m_Sword;
    ShieldDefinition m_Shield;
    NetConfig m_Net;
    std::map<int, Combatant> m_Combatants;
    std::map<int, SwordTrack> m_Swords;
    std::vector<SwordTrack*> m_SwordList;  // registration order: the order of processing
    std::vector<Combatant*> m_TargetScratch;
    // Per target of m_TargetScratch: 1 when its bound over the segment's rewound window is clear of
    // the blade's over the segment (2 once CheckSkips has found it was not after all).
    std::vector<uint8_t> m_TargetSkip;
    std::vector<SwordTrack*> m_ClashScratch;
    std::map<uint64_t, double> m_LastPairClash;
    std::vector<eng::Vec3> m_InsidePts;
    std::vector<RegionType> m_InsideRegions;
    std::vector<int> m_InsideVolumes;
    std::vector<EntryCandidate> m_Entries;
    // The swept points of the current sub-step: blade points in order, then the pommel.
    struct BladePoint {
        eng::Vec3 a;  // at the sub-step's start
        eng::Vec3 b;  // at its end
        float travel = 0.0f;
        eng::Vec3 dir;
        float radius = 0.0f;
        float fraction = 0.0f;
    };
    std::vector<BladePoint> m_BladePoints;
    int m_BladeLinePoints = 0;  // of them on the blade line
    int m_BladePointCount = 0;
    std::vector<uint64_t> m_PointVolumes;  // per blade point, the hit volumes it may reach (bit per index)
    int64_t m_NearVolumes = 0;             // hit volumes that passed a sweep's first reach test
    // The attacker's blocking span at the segment's end, and how far any of its spans within the
    // segment can be from it.
    eng::Vec3 m_SegmentBase;
    eng::Vec3 m_SegmentTip;
    float m_SegmentDrift = 0.0f;              // m
    float m_SegmentBulge = 0.0f;              // m, how far its blend can stray off an even pace
    float m_SegmentStepMove = 0.0f;           // m any attacker span moves from one sub-step to the next
    double m_SegmentSubDt = 0.0;              // s
    std::vector<GuardWindow> m_GuardWindows;  // one per clash candidate, same order
    std::vector<float> m_GuardGaps;           // m, the windows' bounds; NaN until worked out
    std::vector<float> m_GuardMargins;        // m, the windows' kept look-ahead margins
    PendingStrike m_Pending;                  // reused, so that finishing a strike allocates nothing
    uint32_t m_Generation = 0;                // counts Advances; the guard caches of earlier ones are stale
    SwordDefinition m_Fist;
};

}  // namespace qm
