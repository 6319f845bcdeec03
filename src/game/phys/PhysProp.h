#pragma once
// A loose thing of the world (a crate, a plank, a barrel, a bucket, a board of a broken prop) that
// one or two hands can pick up. It is held through the same force follower as a weapon, so it
// swings with its weight, collides, and slides out of a hand pulled too far from it. It sounds its
// impacts by material and speed, buzzes the hands that hold it, breaks into boards under a hard
// enough blow, and when nobody holds it goes back home after a while or when it falls out of the
// world. Grabs come from the hands' grab interactors; two slots per hand tell which prop that hand
// holds as its main grip and which as a supporting one. A dedicated server runs none of it.

#include <array>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/system/ProcessState.h"
#include "game/core/Enums.h"
#include "game/phys/PhysMats.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class GrabInteractable;
class GrabInteractor;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

class LocalPlayerRig;

class PhysProp final : public eng::Component {
public:
    static constexpr float k_SlipDistance = 0.42f;     // m from the hand beyond which a hold starts to slip
    static constexpr float k_SlipTime = 0.22f;         // s beyond it before the prop slides out
    static constexpr float k_MinImpactSpeed = 0.55f;   // m/s of contact below which a bump is silent
    static constexpr float k_SoundInterval = 0.14f;    // s of game time between two impact sounds
    static constexpr float k_LoudImpulse = 26.0f;      // N·s of impact that is full loudness
    static constexpr float k_LoudSpeed = 16.0f;        // m/s of impact that is full loudness
    static constexpr float k_LoudFloor = 0.08f;        // loudness every sounded impact has
    static constexpr float k_SupportFeelShare = 0.8f;  // of the loudness felt by a support hand
    static constexpr float k_FallDistance = 8.0f;      // m below home at which a prop has left the world
    static constexpr float k_TakeFeel = 0.45f;         // haptic strength of a first grip
    static constexpr float k_SupportFeel = 0.35f;      // haptic strength of a support grip
    static constexpr float k_FeelBase = 0.03f;         // s of every haptic pulse
    static constexpr float k_FeelPerStrength = 0.05f;  // s more per unit of strength
    static constexpr float k_SoftGrabGain = 0.45f;     // of the grab sound on a soft or authored grip
    static constexpr float k_WoodGrabGain = 0.16f;     // of the knock of taking wood
    static constexpr float k_BoardThickness = 0.022f;  // m
    static constexpr float k_BoardShrink = 0.96f;      // boards a little smaller than the box, so they part
    static constexpr float k_BoardMassShare = 1.0f / 7.0f;
    static constexpr float k_MinBoardMass = 0.4f;     // kg
    static constexpr float k_BoardLife = 90.0f;       // s a board lies about
    static constexpr float k_FallbackBoxSize = 0.4f;  // m a side, for a prop with nothing to measure
    static constexpr float k_MinBlowLength = 1e-5f;   // m/s below which a blow has no direction

    // Authored.
    PhysMat material = PhysMat::Wood;
    float mass = 8.0f;  // kg
    // Taken where the hand touches it; otherwise by the authored grip.
    bool grabAnywhere = true;
    eng::Vec3 gripPosition{0.0f};  // prop space
    eng::Vec3 gripEuler{0.0f};     // degrees
    float forceScale = 0.62f;
    float torqueScale = 0.6f;
    float breakImpulse = 0.0f;  // N·s of one impact that breaks it; 0 never breaks
    float returnAfter = 0.0f;   // s of lying dropped before it goes home; 0 never

    // The prop a hand holds (Left or Right): its main grip, else its support grip (support true).
    static PhysProp* HeldBy(Hand hand, bool& support);
    // The prop in that hand slides out of it (its main grip first).
    static void DropHeld(Hand hand);

    // Spawned on the network: then the server's rules, not this peer, send it home.
    bool Networked() const;
    bool IsHeld() const;
    Hand HeldHand() const;
    Hand SupportHand() const;
    eng::Transform* SupportAttach() const;
    bool Broken() const { return m_Broken; }
    const ItemPose& Home() const { return m_Home; }
    SwordPhysicsFollower* Drive() const { return m_Drive.Get(); }
    eng::GrabInteractable* Interactable() const;

    // The pose of the main hand that the prop's pose implies through the current grip.
    bool TryGetHandPose(Hand hand, ItemPose& pose) const;
    // This peer gained or lost the right to move the prop.
    void AuthorityChanged(bool mine);
    // Breaks the prop into six boards, once. destroy removes the prop, else it is hidden.
    void BreakLocal(eng::Vec3 at, eng::Vec3 blow, bool destroy);
    // Applies `mass`, works out the inertia again and sets the follower up anew with the base grip.
    void SetMass();
    // Lets it slide out of every hand.
    void Slip();
    void GoHome();

    // The grab interactable's select and deselect.
    void Grab(eng::GrabInteractor* interactor);
    void LetGo(eng::GrabInteractor* interactor);
    void OnContact(const eng::Collision& collision);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    static int Idx(Hand hand) { return hand == Hand::Left ? 0 : 1; }
    static bool SideHand(Hand hand) { return hand == Hand::Left || hand == Hand::Right; }
    void Take(eng::Transform* attach, Hand hand);
    void LetGoHand(Hand hand);
    void Feel(Hand hand, float strength) const;
    void ClearSlots();
    void ReleaseHeld();
    // Tells the prop's network side that the hands on it changed.
    void ReportHold();

    static inline std::array<eng::Ref<PhysProp>, 2> s_Primary{};
    static inline std::array<eng::Ref<PhysProp>, 2> s_Support{};
    static inline eng::Random& s_Random = eng::ProcessRandom(0x9E3779B97F4A7C15ull);

    eng::Ref<eng::Rigidbody> m_Body;
    eng::Ref<SwordPhysicsFollower> m_Drive;
    eng::Ref<eng::GrabInteractable> m_Grab;
    eng::Ref<eng::GameObject> m_SupportAttach;
    eng::Ref<LocalPlayerRig> m_Rig;
    ItemPose m_Home;
    double m_IdleSince = -1.0;  // s of game time; not idle at or below 0
    double m_NextSound = 0.0;   // s of game time
    float m_FarFor = 0.0f;      // s
    bool m_Broken = false;
    bool m_HomeKinematic = false;
    bool m_Running = false;  // set up at creation (never on a dedicated server)
    eng::Subscription m_Selected;
    eng::Subscription m_Deselected;
    eng::Subscription m_Contact;
    eng::Subscription m_Jumped;
};

}  // namespace qm
