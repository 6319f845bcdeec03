#pragma once
// The server's combat authority, a component of the first scene in every role that works only while
// this process serves. It keeps one combat simulation and one pose validator, and per registered
// player a health model, the validation state of its pose stream and its refusal scoring; per
// registered held item the validation state of its sample stream, its throw and its lodging. It
// takes in the poses and blade samples that owners send, checks, scores and relays them, and once a
// frame advances the simulation and turns its hits and clashes into health loss, cuts, knock-downs,
// reports and kills. It writes the players' health, dismemberment and knock-down through their
// replicated variables and speaks to clients only through the players' and items' remote calls.
//
// Re-entrancy: a pass over hits, clashes or players works on a copy of what it walks (the
// simulation's lists are moved into scratch lists, players are walked by a copy of their combat
// ids) and finds each record again by id before using it. Nothing a pass calls removes an object at
// once: kills only write the life state, moderation carries out kicks at its own late step, and
// prop removal is delayed; so a record found by id stays valid for the rest of that step.
//
// Sources: ServerCombat.cpp (registry, lives, deaths, publishing, scoring), ServerCombatPose.cpp
// (pose intake, history sampling), ServerCombatBlade.cpp (blade intake, throws, lodging and
// extraction), ServerCombatHits.cpp (frame step, melee path, common hit path, knock-downs, clashes),
// ServerCombatProps.cpp (prop hits), ServerCombatTreatment.cpp (pressing wounds, bandages,
// tourniquets, supplies), ServerCombatGrapples.cpp (grabbing, letting go, keeping holds),
// ServerCombatPull.cpp (pulling lodged weapons out), ServerCombatProjectiles.cpp (launching,
// flying and sticking arrows and bolts).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/Skeleton.h"
#include "game/combat/ClashResult.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/HealthModel.h"
#include "game/combat/HitResult.h"
#include "game/config/GameConfig.h"
#include "game/config/WeaponProfile.h"
#include "game/core/Enums.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/BladeSampleBatch.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/PoseSnapshot.h"
#include "game/net/records/ProjectileState.h"
#include "game/net/records/Reports.h"
#include "game/server/validation/CheatMonitor.h"
#include "game/server/validation/PoseValidator.h"

namespace qm {

class NetworkPlayer;
class NetworkSword;
class NetworkProp;
class Projectile;

class ServerCombat final : public eng::Component {
public:
    // One registered player.
    struct PlayerState {
        PlayerState(NetworkPlayer& player, const GameConfig& cfg, float maxHealth);

        eng::Ref<NetworkPlayer> player;
        HealthModel health;
        PoseValidator::BodyStream body;
        CheatMonitor cheat;
        float lastSync = 0.0f;  // game time of the last health publication by a hit, extraction or bleeding
        FatalWound lastWound;   // what a death would name now
        bool hasLastWound = false;
        double pressLeft = 0.0;  // server time of the last accepted press with that hand
        double pressRight = 0.0;
        Supply supplyLeft = Supply::None;
        Supply supplyRight = Supply::None;
        double lastSupply = 0.0;                    // server time
        double lastGrapple = 0.0;                   // server time
        std::array<float, 2> bindHeld{0.0f, 0.0f};  // s a tourniquet has been held, left then right
        std::array<double, 2> bindLast{0.0, 0.0};   // server time of the last tourniquet hold

        Supply SupplyIn(Hand hand) const { return hand == Hand::Left ? supplyLeft : supplyRight; }
        void SetSupply(Hand hand, Supply supply) { (hand == Hand::Left ? supplyLeft : supplyRight) = supply; }
    };

    // One registered held item (weapons and shields).
    struct SwordState {
        eng::Ref<NetworkSword> sword;
        PoseValidator::BladeStream stream;
        uint64_t lodgedIn = 0;     // object id of the player the blade is lodged in; 0 when none
        double lodgedSince = 0.0;  // sample time at which that lodging began
        bool flightValid = false;
        bool inFlight = false;
        bool hasCom = false;
        eng::Vec3 lastCom;
        eng::Vec3 lastComVel;
        double lastComTime = 0.0;
    };

    // One hold of a grabber's hand on another player's wrist or held item, in the order made.
    // Sources: ServerCombatGrapples.cpp.
    struct Grapple {
        eng::Ref<NetworkPlayer> grabber;
        eng::Ref<NetworkPlayer> target;
        Hand hand = Hand::None;         // the grabber's
        Hand targetHand = Hand::None;   // the target's hand that is held, or that holds the weapon
        eng::Ref<NetworkSword> weapon;  // none for a wrist
        float localY = 0.0f;            // along the weapon's local y; 0 for a shield and a wrist
        double since = 0.0;             // server time the hold began
    };

    // One launched arrow or bolt. Sources: ServerCombatProjectiles.cpp.
    struct FlyingProjectile {
        eng::Ref<Projectile> projectile;
        eng::Ref<NetworkSword> launcher;
        eng::Ref<NetworkPlayer> shooter;
        eng::Vec3 origin;
        eng::Vec3 velocity;
        double launchTime = 0.0;  // server time
        double simulated = 0.0;   // server time the flight has been stepped to
        float mass = 0.0f;        // kg
        float radius = 0.0f;      // m
        float length = 0.0f;      // m
        bool bolt = false;
        WeaponProfile profile;
        float stuckAt = -1.0f;  // game time it stuck; -1 while flying; k_RemoveMark marks it for removal
        uint16_t victimLife = 0;
        eng::Ref<NetworkPlayer> victim;
    };

    // Treatment (ServerCombatTreatment.cpp).
    static constexpr double k_PressSpacing = 0.08;      // s of server time between two accepted presses of a hand
    static constexpr float k_MaxPressStep = 0.4f;       // s one press counts for at most
    static constexpr double k_BindGap = 0.6;            // s of gap that restarts a tourniquet hold
    static constexpr double k_SupplySpacing = 0.15;     // s between two supplies taken
    static constexpr float k_SupplyReachSlack = 0.12f;  // m the server allows past supplyReach
    // Grapples (ServerCombatGrapples.cpp).
    static constexpr double k_GrappleSpacing = 0.25;     // s between two grab attempts
    static constexpr float k_GrappleReachSlack = 0.15f;  // m the server allows past grappleReach
    static constexpr double k_OpenGrace = 0.5;           // s before an open hand ends a hold
    static constexpr float k_ShieldBreakExtra = 0.3f;    // m more a shield hold may stretch
    // Projectiles (ServerCombatProjectiles.cpp).
    static constexpr double k_FlightStep = 1.0 / 120.0;    // s of server time per flight step
    static constexpr float k_RemoveMark = -1000.0f;        // stuckAt of a projectile to remove at once
    static constexpr float k_StuckInBodyFor = 25.0f;       // s of game time
    static constexpr float k_StuckElsewhereFor = 20.0f;    // s of game time
    static constexpr float k_MaxFlightAge = 6.0f;          // s
    static constexpr float k_LowestFlight = -10.0f;        // m of height below which a flight ends
    static constexpr float k_MinFlightStepLength = 1e-6f;  // m
    static constexpr float k_FullSinkSpeed = 40.0f;        // m/s of a projectile that sinks fully into the world
    static constexpr float k_MaxWorldSink = 0.12f;         // m
    static constexpr float k_WorldSinkShare = 0.15f;       // of the projectile's length
    static constexpr float k_BodyPathShare = 0.8f;         // of the length a body wound may go
    static constexpr float k_ShieldSink = 0.03f;           // m into a shield

    static ServerCombat* Instance() { return s_Instance; }
    // A scene dropped without its callbacks (as tests do) must not leave the instance behind.
    static void ForgetInstance() { s_Instance = nullptr; }
    // The replication layer's server time, s; 0 without a session.
    static double ServerNow();

    const CombatSimulation* Simulation() const { return m_Sim.get(); }
    int32_t RejectedPoses() const { return m_RejectedPoses; }
    int32_t RejectedBlades() const { return m_RejectedBlades; }
    int32_t RejectedThrows() const { return m_RejectedThrows; }
    int32_t ProjectilesLaunched() const { return m_ProjectilesLaunched; }
    const std::string& LastRejectReason() const { return m_LastRejectReason; }
    // s: the simulation's effective delay, else the configured one.
    float CombatDelay() const;

    // Registry and lives, all on the server.
    void RegisterPlayer(NetworkPlayer& player);
    void UnregisterPlayer(NetworkPlayer& player);
    void RegisterSword(NetworkSword& item);
    void UnregisterSword(NetworkSword& item);
    void BeginLife(NetworkPlayer& player, const PlayerLifeState& life);
    void MarkDead(NetworkPlayer& player, DeathCause cause);
    void ResetAll();
    // None for a missing or unregistered player.
    CheatMonitor* MonitorOf(const NetworkPlayer* player);

    // Intake. A pose is rewritten by validation before it is stored and relayed. `sender` is the
    // client whose call carried the batch: refusals are scored against its player, which is the
    // borrower, not the owner, while an item is lent.
    void OnPose(NetworkPlayer& player, const PoseSnapshot& pose);
    void OnBlade(NetworkSword& item, const BladeSampleBatch& batch, eng::ClientId sender);

    // History sampling for the ranged weapons.
    bool HistoryCovers(const NetworkPlayer& player, const NetworkSword& item, double t) const;
    bool TrySampleItem(const NetworkSword& item, double t, BladeSample& sample) const;
    bool TrySampleHand(const NetworkPlayer& player, Hand hand, double t, eng::Vec3& position) const;

    // The common hit path: melee hits, arrows and bolts, prop blows.
    void ApplyHit(HitResult& hit, ItemKind weaponKind, WoundFlags flags, uint64_t weaponObjectId, float momentum);
    // True when the player went down.
    bool KnockDown(NetworkPlayer& player, eng::Vec3 blow, float momentum);
    FatalWound WoundOf(const HitResult& hit, const NetworkPlayer* attacker, ItemKind weaponKind, WoundFlags flags,
                       float momentum) const;
    static HitReport ToReport(const HitResult& hit, const NetworkPlayer* attacker, const NetworkPlayer& victim,
                              bool killed);

    // A prop's owner claims its prop struck `victimId` at `point` with velocity `blow`.
    void HandlePropHit(NetworkProp& prop, eng::ClientId sender, uint64_t victimId, eng::Vec3 point, eng::Vec3 blow);

    // Self-treatment and supplies, from the owner's requests (ServerCombatTreatment.cpp). A request
    // that fails a rule is ignored without a reply.
    void HandlePressure(NetworkPlayer& player, Hand hand);
    void HandleTakeSupply(NetworkPlayer& player, Hand hand, Supply kind);
    void HandleStowSupply(NetworkPlayer& player, Hand hand);
    // A pouch's world position: the pose's pelvis plus `local` turned by its torso yaw.
    static eng::Vec3 PouchPosition(const PoseSnapshot& pose, eng::Vec3 local);

    // Grapples (ServerCombatGrapples.cpp). `weaponId` 0 grabs the wrist of `targetHand`.
    void HandleGrapple(NetworkPlayer& grabber, Hand hand, uint64_t targetId, uint64_t weaponId, Hand targetHand);
    void HandleGrappleEnd(NetworkPlayer& grabber, Hand hand);
    // Ends every grapple in which the player is grabber or target, the last made first.
    void EndGrapplesOf(const NetworkPlayer& player, std::string_view reason);
    const std::vector<Grapple>& Grapples() const { return m_Grapples; }

    // A victim's client asks to pull a weapon out of its own body (ServerCombatPull.cpp).
    void HandlePullRequest(NetworkSword& item, eng::ClientId sender, Hand hand);

    // Arrows and bolts (ServerCombatProjectiles.cpp): a bow or crossbow's server logic launches a
    // shot it accepted at server time `t`.
    void LaunchProjectile(NetworkSword& launcher, eng::Vec3 origin, eng::Vec3 velocity, double t, uint16_t shotId,
                          bool bolt);
    const std::vector<FlyingProjectile>& Projectiles() const { return m_Projectiles; }

    // Read by tests and the overlay.
    const std::map<int32_t, PlayerState>& Players() const { return m_Players; }
    const std::map<int32_t, SwordState>& Swords() const { return m_Swords; }
    size_t WoundMemoryCount() const { return m_LastWound.size(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    // The frame step: advance, hits, clashes, bleeding.
    void OnFrame() override;

private:
    using WoundKey = std::pair<int32_t, int32_t>;  // (item combat id, victim combat id)

    void EnsureSim();
    void Sync(PlayerState& state);
    void Reject(std::string_view message, bool thrown);
    void Refused(NetworkPlayer* player, CheatKind kind, std::string_view detail);
    void Judge(PlayerState& state, const CheatVerdict& verdict);
    bool NearBody(eng::Vec3 point, float radius) const;

    // The combat id of an object id a client sent: its low 32 bits, as the objects' own.
    static int32_t CombatIdOf(uint64_t objectId) { return static_cast<int32_t>(static_cast<uint32_t>(objectId)); }
    PlayerState* FindPlayer(int32_t combatId);
    const PlayerState* FindPlayer(int32_t combatId) const;
    SwordState* FindSword(int32_t combatId);
    PlayerState* StateOf(const NetworkPlayer* player);
    // The player a blade batch's refusals count against: the item's owner when the sender controls
    // the owner's object, else the sender's own human player; none when the sender has none.
    NetworkPlayer* ScoredPlayer(NetworkPlayer& owner, eng::ClientId sender) const;
    // Forgets every remembered counted wound that names this combat id as item or victim.
    void ForgetWounds(int32_t combatId);

    // Blade intake pieces, for one accepted sample.
    void CheckFlight(SwordState& state, BladeSample& sample, NetworkPlayer& owner, NetworkPlayer* scored);
    void FollowLodging(SwordState& state, const BladeSample& sample, NetworkPlayer& owner);
    void Extract(SwordState& state, uint64_t victimObjectId, const BladeSample& sample, NetworkPlayer& owner);

    // Frame step pieces.
    void ApplyMelee(HitResult& hit);
    void ApplyClash(const ClashResult& clash);
    void Bleed(float dt);
    // Cuts and tear-offs of a counted hit; true when a cut was taken, with tornOff set for a tear.
    bool ApplyCuts(PlayerState& victim, const HitResult& hit, bool counts, bool& tornOff);
    void LogHit(const PlayerState& attacker, const PlayerState& victim, const HitResult& hit,
                ItemKind weaponKind) const;

    // Treatment pieces (ServerCombatTreatment.cpp): the newest accepted pose of a player and the
    // newest sample of an item in the simulation's histories; whether a pose shows a hand holding
    // something; the world point of a bone-local point of m_PressSkeleton.
    bool LatestPose(int32_t combatId, PoseSnapshot& pose) const;
    static bool ShowsHolding(const PoseSnapshot& pose, Hand hand);
    bool LatestBlade(int32_t itemId, BladeSample& sample) const;
    eng::Vec3 PressPoint(Bone bone, eng::Vec3 local) const;
    void LogTreatment(const PlayerState& state, Bone bone, bool tourniquet, bool stump) const;

    // Grapple pieces (ServerCombatGrapples.cpp).
    void EndGrapple(size_t index, std::string_view reason);
    // Each frame while any grapple exists, at server time `now`.
    void KeepGrapples(double now);

    // Projectile pieces (ServerCombatProjectiles.cpp).
    void StepProjectiles(double now);
    // One flight step from p0 to p1 ending at t1; true when the projectile stopped.
    bool StepProjectile(FlyingProjectile& fp, eng::Vec3 p0, eng::Vec3 p1, double t1, float age);
    void ProjectileHitBody(FlyingProjectile& fp, const ProjectileContact& c, eng::Vec3 dir);
    void ProjectileInShield(FlyingProjectile& fp, const ProjectileContact& c, eng::Vec3 dir);
    static bool TargetGone(const ProjectileState& s);

    // Prop hit: the volume of the victim's latest pose nearest the point, or none past the reach.
    struct NearestVolume {
        int index = -1;
        float distance = 0.0f;
        eng::Vec3 bonePos;
        eng::Quat boneRot = eng::Quat::Identity();
    };
    NearestVolume NearestVolumeTo(int32_t victimId, eng::Vec3 point);

    static inline ServerCombat* s_Instance = nullptr;

    std::vector<Grapple> m_Grapples;  // active holds, in the order they were made
    Skeleton m_PressSkeleton;         // scratch for pressing wounds
    GameConfig m_Cfg;
    std::unique_ptr<CombatSimulation> m_Sim;
    std::optional<PoseValidator> m_Validator;
    std::map<int32_t, PlayerState> m_Players;
    std::map<int32_t, SwordState> m_Swords;
    std::vector<FlyingProjectile> m_Projectiles;
    std::map<WoundKey, double> m_LastWound;  // server time of the last counted wound over 0.5
    double m_LastRejectLog = -1.0e9;         // real time of the last rejection warning
    int32_t m_RejectedPoses = 0;
    int32_t m_RejectedBlades = 0;
    int32_t m_RejectedThrows = 0;
    int32_t m_ProjectilesLaunched = 0;
    std::string m_LastRejectReason;
    Skeleton m_PropSkeleton;  // scratch for prop hits

    // Scratch of the frame step: the simulation's results are moved here before they are applied.
    std::vector<HitResult> m_HitPass;
    std::vector<ClashResult> m_ClashPass;
    std::vector<int32_t> m_IdPass;
};

}  // namespace qm
