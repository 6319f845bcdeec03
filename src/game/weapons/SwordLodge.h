#pragma once
// A held blade in flesh and in shields, on its owner's peer. A fast sharp contact with another
// player's body starts a cut: the blade is held in its cutting plane while the flesh resists its
// advance; when it stalls deep enough, or after a while, it lodges and stays with the bone it
// entered. A lodged blade may be wedged in bone and must be levered loose; it comes out when drawn
// back gently along its way, when yanked hard (ripped out), when strained too long or after a time
// limit. A blade striking another player's shield hard enough with its edge or point bites into it.
// Blunt contacts push the blade back out of the flesh, rub it and, after a hard flat blow, bounce
// it, all through a small impulse solver on the item's one rigid body, which works on the velocity
// the body will have after the follower's drive of this step and commits once.
//
// The owner's held item calls Step once a physics step right after the follower's step (not while
// the item is lent out), FillSample when it builds the step's sample (before Step), Release when it
// loses ownership, resets, its player dies or the item goes away; the local contact feedback calls
// TryBite when the blade strikes a shield. The engagement reaches the server and the other peers
// only through the lodge part of the samples.
//
// Sources: SwordLodge.cpp (step, release, sample, reads, clear, shield bite), SwordLodgeCut.cpp
// (beginning a cut, cutting, lodging, the lodged step, holding the channel, release rules, anchor
// velocity), SwordLodgeSolver.cpp (the solver), SwordLodgeFree.cpp (the free-state contact search
// and the blunt response).

#include <array>
#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/config/AnatomyConfig.h"
#include "game/core/Enums.h"
#include "game/net/records/BladeSample.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

class NetworkPlayer;
class NetworkSword;
struct SwordHandlingConfig;

class SwordLodge final : public eng::Component {
public:
    enum class State : uint8_t { Free = 0, Cutting = 1, Lodged = 2 };
    enum class Channel : uint8_t { Slash = 0, Thrust = 1 };

    // Blade and wound.
    static constexpr int Points = 12;                     // blade points examined per step
    static constexpr float Beta = 0.3f;                   // share of a position error corrected per step
    static constexpr float MaxCorrection = 3.0f;          // m/s, largest correction speed
    static constexpr int k_MaxContacts = 64;              // per examined body
    static constexpr float k_MinCutSpeed = 0.3f;          // m/s of a contact that may cut
    static constexpr float k_CutFullEnergy = 60.0f;       // J of a full-strength cut sound and pulse
    static constexpr float k_MinMaxDepth = 0.02f;         // m, the least depth a wound allows
    static constexpr float k_StallTime = 0.025f;          // s a cut must stall before it lodges
    static constexpr float k_CutLodgeTime = 0.45f;        // s after which a deep cut lodges anyway
    static constexpr float k_CutIgnore = 0.25f;           // s a body is ignored after a cut ended
    static constexpr float k_ReleaseIgnore = 0.35f;       // s a body is ignored after a release
    static constexpr float k_RippedFor = 0.2f;            // s samples carry the ripped flag
    static constexpr float k_YankTime = 0.05f;            // s of yank that rips out
    static constexpr float k_StrainTime = 0.12f;          // s of overpowered hold that rips out
    static constexpr float k_ChannelReach = 0.25f;        // m between the two held blade points
    static constexpr float k_ShieldResistance = 2000.0f;  // N against a blade driven deeper into a shield
    static constexpr float k_AnchorSpeedLimit = 20.0f;    // m/s of a shield anchor's entry point
    static constexpr float k_ExitSpeed = 0.02f;           // m/s below which a shallow blade is out

    // Shield bites.
    static constexpr float k_RimMargin = 0.025f;  // m inside the rim a bite may land
    static constexpr float k_BiteMinAlignment = 0.55f;
    static constexpr float k_ThrustBiteExtra = 0.012f;  // m of extra depth for a point
    static constexpr float k_BiteSink = 0.8f;           // of biteDepth the blade is moved in
    static constexpr float k_BiteNormalKeep = 0.1f;     // of the velocity into the face left
    static constexpr float k_BiteAngularKeep = 0.3f;

    // Blunt contacts.
    static constexpr float k_BounceSpeed = 2.5f;        // m/s of a flat blow that bounces
    static constexpr float k_BluntFxSpeed = 1.2f;       // m/s of a blow that sounds
    static constexpr float k_BluntFxInterval = 0.15f;   // s
    static constexpr float k_FlatHintSpeed = 4.5f;      // m/s of a flat blow that earns a hint
    static constexpr int k_MaxFlatHints = 3;            // per run
    static constexpr float k_FlatHintInterval = 25.0f;  // s

    // The velocity-level impulse solver of the item's one body for one physics step.
    struct Solver {
        eng::Vec3 v{0.0f};       // predicted linear velocity after this step, m/s
        eng::Vec3 w{0.0f};       // predicted angular velocity, rad/s
        eng::Vec3 com{0.0f};     // world centre of mass
        eng::Vec3 m_DP{0.0f};    // linear impulses added this step, N·s
        eng::Vec3 m_DL{0.0f};    // angular impulses added this step, N·m·s
        eng::Vec3 m_InvI{0.0f};  // inverse diagonal inertia
        float m_InvMass = 0.0f;
        eng::Quat m_Frame = eng::Quat::Identity();  // body rotation x inertia tensor rotation

        void Init(const eng::Rigidbody& rb, eng::Vec3 force, eng::Vec3 torque, float dt);
        eng::Vec3 InvI(eng::Vec3 x) const;
        eng::Vec3 PointVel(eng::Vec3 p) const;
        float InvEff(eng::Vec3 p, eng::Vec3 n) const;
        void Impulse(eng::Vec3 p, eng::Vec3 j);
        void AngularImpulse(eng::Vec3 l);
        // True when the constraint cannot be met within maxImpulse.
        bool Eq(eng::Vec3 p, eng::Vec3 n, float target, float maxImpulse);
        bool AngEq(eng::Vec3 a, float target, float maxImpulse);
        void Friction(eng::Vec3 p, eng::Vec3 n, float maxImpulse);
        void Commit(eng::Rigidbody& rb) const;
    };

    // One blade point touching or about to touch a hit volume.
    struct Contact {
        int32_t volume = 0;         // index in the anatomy's hit volumes and the body's posed volumes
        eng::Vec3 point{0.0f};      // the blade point
        eng::Vec3 normal{0.0f};     // outward surface normal, or the hit normal of a swept contact
        eng::Vec3 targetVel{0.0f};  // velocity of the touched bone
        float gap = 0.0f;           // negative: overlap past the contact radius; positive: distance to go
        float fraction = 0.0f;      // along the blade, 0 blade start to 1 tip
        float accum = 0.0f;         // normal impulse accumulated this step
    };

    // The item; found on this object when unset.
    eng::Ref<NetworkSword> sword;

    // One physics step.
    void Step(float dt);
    // Ends any engagement; a rip from the lodged state marks the samples and pulses the hand.
    void Release(bool ripped);
    // A blade striking `shield` at `point` with `relativeVelocity` (this item's minus the shield's).
    bool TryBite(NetworkSword& shield, eng::Vec3 point, eng::Vec3 relativeVelocity);
    // Adds the lodge part of this step's sample.
    void FillSample(BladeSample& sample) const;
    // Whether a rip-out happened since the last call.
    bool ConsumeRipped();

    State Current() const { return m_State; }
    bool IsLodged() const { return m_State == State::Lodged; }
    bool IsCutting() const { return m_State == State::Cutting; }
    bool InBone() const { return IsLodged() && m_InBone; }
    NetworkPlayer* Target() const;
    NetworkSword* TargetShield() const;
    float Depth() const { return m_Depth; }
    eng::Transform* Anchor() const;
    uint8_t AnchorBone() const { return m_Bone; }
    eng::Vec3 WoundPoint() const;
    eng::Vec3 WoundDirection() const;

    static int FlatHints() { return s_FlatHints; }

protected:
    void OnDisable() override;

private:
    // The wound in the world: entry point, direction into the body, cutting plane vector.
    struct Frame {
        eng::Vec3 entry{0.0f};
        eng::Vec3 dir{0.0f};
        eng::Vec3 plane{0.0f};
    };

    NetworkSword* Sword() const;
    void Clear();
    void EndEngagement(float ignore);
    Frame WoundFrame() const;
    float Bite() const;
    eng::Vec3 AnchorVelocity(eng::Vec3 entry, float dt);

    // Cutting and lodging.
    bool TryBeginCut(NetworkPlayer& np, const Contact& contact, Solver& s, const SwordHandlingConfig& h);
    void StepCutting(Solver& s, float dt, const SwordHandlingConfig& h);
    void BeginLodge();
    bool StoppedInBone() const;
    void StepLodged(Solver& s, float dt, const SwordHandlingConfig& h);
    // True when the channel could not be held this step.
    bool HoldChannel(Solver& s, const Frame& f, eng::Vec3 tv, bool lodged, float dt, const SwordHandlingConfig& h);
    bool ShouldRelease(const SwordHandlingConfig& h, float dt, bool& ripped);
    eng::Vec3 WoundPointOnBlade(const Frame& f) const;

    // The free-state search and the blunt answer.
    void StepFree(Solver& s, float dt, const SwordHandlingConfig& h);
    void SolveBlunt(Solver& s, float dt, const SwordHandlingConfig& h);

    void Pulse(float amplitude, float seconds) const;

    static inline float s_LastFlatHint = -100.0f;  // game time
    static inline int32_t s_FlatHints = 0;

    State m_State = State::Free;
    Channel m_Channel = Channel::Slash;
    ImpactType m_Type = ImpactType::Slash;
    eng::Ref<NetworkPlayer> m_Body;
    eng::Ref<NetworkSword> m_Shield;
    uint16_t m_BodyLife = 0;
    eng::Ref<eng::GameObject> m_Anchor;  // its transform is the anchor
    uint8_t m_Bone = 0;                  // 255 for a shield
    RegionProfile m_Region;
    bool m_Lodgeable = false;
    eng::Vec3 m_EntryL{0.0f};
    eng::Vec3 m_DirL{0.0f};
    eng::Vec3 m_PlaneL{0.0f};
    float m_MaxDepth = 0.0f;  // m
    float m_Depth = 0.0f;     // m
    float m_CutStart = 0.0f;  // game time
    float m_Stall = 0.0f;     // s
    float m_Strain = 0.0f;    // s
    float m_Yank = 0.0f;      // s
    float m_LodgedAt = 0.0f;  // game time
    eng::Vec3 m_PrevAnchorPoint{0.0f};
    eng::Vec3 m_AnchorVel{0.0f};
    bool m_HasPrevAnchor = false;
    eng::Ref<NetworkPlayer> m_IgnoreBody;
    float m_IgnoreUntil = 0.0f;
    float m_LastBluntFx = -100.0f;
    float m_LastHaptic = -100.0f;
    float m_RippedUntil = -1.0f;
    bool m_JustRipped = false;
    bool m_InBone = false;
    float m_Loosen = 0.0f;  // 0..1

    std::array<Contact, k_MaxContacts> m_Contacts{};
    int32_t m_ContactCount = 0;
};

}  // namespace qm
