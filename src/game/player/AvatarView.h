#pragma once
// The visible body of a player, of the training dummy and of the lobby figure. It never changes
// game state and builds nothing on a dedicated server. It holds the 16 bone transforms of the body
// and its mannequin, moves the bones to each solved skeleton (and remembers where they were, for
// bone velocities), refits the body blocker, tints the skin from life, bot and health, shows blood
// pressure, pallor, coughing, a moving face, dripping blood and bloody footprints, and keeps the
// wound sites that self-treatment searches.
//
// The blocker stands on the floor under the pelvis and reaches a little above the head; it is off
// for the local human, who must not collide with their own body, and for the dead.
//
// Sources: AvatarView.cpp (bones, apply, velocity, owner view, body type, dead state, colours,
// vitals, creation), AvatarViewFace.cpp (flinch, face, cough), AvatarViewTrail.cpp (drips and
// footprints), AvatarViewKit.cpp (guts, supplies, decal tracking), AvatarViewWounds.cpp (wounds,
// spatter, sites, bandages, the treatment queries), AvatarViewDeath.cpp (dismemberment, torso cut,
// ragdoll, bisection).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/Skeleton.h"
#include "game/body/skin/CharacterModel.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/core/DismemberState.h"
#include "game/core/Enums.h"
#include "game/core/ShapeDef.h"
#include "game/player/BeltKit.h"

namespace eng {
class CapsuleCollider;
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

class Corpse;
class Mannequin;
class PlayerVoice;
class WoundDecal;
struct FatalWound;

// A spot of this life's wounds that treatment can find, in the bone's own space.
struct WoundSite {
    Bone bone = Bone::Pelvis;
    eng::Vec3 local{0.0f};  // m
    bool bandaged = false;
    bool bound = false;  // a tourniquet binds the limb
};

// One foot's footprint state.
struct FootTrack {
    eng::Vec3 last{0.0f};       // last foot position
    eng::Vec3 lastPrint{0.0f};  // where the last print was laid
    bool has = false;           // `last` is valid
    bool moving = false;        // the foot is in a step
    float blood = 0.0f;         // blood on the sole, 0..1
};

class AvatarView final : public eng::Component {
public:
    static constexpr size_t k_BoneCount = 16;
    static constexpr size_t k_MaxSites = 48;
    static constexpr float k_BlockerSink = 0.07f;        // m the blocker reaches below the feet
    static constexpr float k_BlockerHeadroom = 0.12f;    // m above the head
    static constexpr float k_BlockerMinHeight = 0.6f;    // m
    static constexpr float k_MinVelocityTime = 0.0001f;  // s; shorter frames give no bone velocity
    static constexpr float k_RetintStep = 0.03f;         // least change of pallor that retints
    static constexpr float k_DeadSkinDarken = 0.8f;      // factor on a skinned body's tone when dead
    static constexpr eng::Color k_SkinnedDeadTint{0.72f, 0.7f, 0.7f, 1.0f};
    static constexpr eng::Color k_SkinnedBotTint{0.9f, 0.93f, 1.0f, 1.0f};
    static constexpr float k_MinPressure = 0.2f;           // blood pressure of the living at worst
    static constexpr float k_PressureFloorHealth = 0.05f;  // health share at or below which it is least
    static constexpr float k_PressureSpan = 0.65f;         // share above that where it reaches full

    // Set in the editor; an entry may be empty. Each names the object whose transform is the bone
    // (a transform itself cannot be referenced safely).
    std::array<eng::Ref<eng::GameObject>, k_BoneCount> bones{};
    eng::Ref<Mannequin> mannequin;               // may be absent
    eng::Ref<eng::CapsuleCollider> bodyBlocker;  // may be absent
    eng::Color aliveColor{0.74f, 0.72f, 0.69f, 1.0f};
    eng::Color deadColor{0.30f, 0.29f, 0.28f, 1.0f};
    eng::Color botColor{0.62f, 0.66f, 0.74f, 1.0f};
    uint64_t ownerId = 0;  // the owning player's object, written by it
    uint16_t lifeId = 0;   // the owning player's life, written by it

    // Moves the bones to the skeleton and refits the blocker.
    void Apply(const Skeleton& skeleton);
    // World velocity of a bone since the previous Apply; zero before the first one.
    eng::Vec3 BoneVelocity(Bone bone) const;
    // Curls that hand's fingers; closed around `held` when holding.
    void SetHandPose(Hand hand, float grip, float trigger, bool holding, eng::Transform* held);
    // The skinned hand's index finger; false and zeros without a mannequin or a skinned hand.
    bool IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const;
    // The local human's own head is hidden from them and their body does not block; a bot is
    // marked for its tint.
    void SetOwnerView(bool localHuman, bool isBot);
    void SetBodyType(BodyType type);
    void SetDead(bool dead);
    bool Dead() const { return m_Dead; }
    bool LocalHuman() const { return m_LocalHuman; }
    bool IsBot() const { return m_IsBot; }
    eng::Color SkinColor() const;
    eng::Color BodyTint() const;
    float BloodPressure() const { return m_BloodPressure; }
    void SetBloodPressure(float pressure) { m_BloodPressure = pressure; }
    float Pallor() const { return m_Pallor; }
    void SetVitals(float healthFraction, float bleedRate);
    Corpse* CurrentCorpse() const;
    void SetCurrentCorpse(Corpse* corpse);
    // The transform that shows a bone now: the corpse's while dead with one, else the live bone;
    // none outside 0..15.
    eng::Transform* DisplayBone(int bone) const;
    // The live transform of a bone, or none.
    eng::Transform* BoneTransform(Bone bone) const;
    const BeltKit* Belt() const { return m_Belt.get(); }
    const std::vector<WoundSite>& Sites() const { return m_Sites; }
    const DismemberState& Dismember() const { return m_Dismember; }
    float Pain() const { return m_Pain; }

    // Pain and face (AvatarViewFace.cpp).
    void Flinch(float amount);

    // Guts, supplies and stains (AvatarViewKit.cpp).
    void SetGuts(float amount);
    void SetSupplies(int bandages, int tourniquets, Supply left, Supply right);
    void Track(WoundDecal* decal, Bone bone);

    // Wounds and treatment (AvatarViewWounds.cpp).
    static constexpr size_t k_SpatterBoneCount = 9;
    static const std::array<Bone, k_SpatterBoneCount> s_SpatterBones;
    void Wound(ImpactType type, int volume, uint16_t organs, eng::Vec3 point, eng::Vec3 normal, eng::Vec3 bladeDir,
               float damage, float bleed, eng::Vec3 flat, float depthCm);
    void Spatter(eng::Vec3 from, float amount);
    void AddSite(Bone bone, eng::Vec3 local);
    void Bandage(Bone bone, eng::Vec3 local, bool tourniquet);
    bool LimbWoundNear(eng::Vec3 point, float reach) const;
    bool OpenWoundNear(eng::Vec3 point, float reach) const;
    Bone NearestBone(eng::Vec3 point) const;
    static float PartRadius(const ShapeDef& shape, const eng::Transform& bone, eng::Vec3 dir);
    static eng::Vec4 WoundInterior(Bone bone, const eng::Transform& transform, eng::Vec3 gashDir, float length,
                                   float depthCm);
    void OrganEffects(Bone bone, ImpactType type, uint16_t organs, eng::Vec3 point, eng::Vec3 n, eng::Vec3 c,
                      float depthCm, float damage, eng::Vec3 gashDir, float gashLength);
    static float LimbRadius(Bone bone);

    // Dismemberment and death (AvatarViewDeath.cpp).
    void ApplyDismember(const DismemberState& previous, const DismemberState& current, bool effects, eng::Vec3 fling);
    TorsoCut TrunkCut(const FatalWound& wound) const;
    void BeginRagdoll(const FatalWound& wound, const DismemberState& dismember);
    void BisectEffects(Corpse& corpse, eng::Vec3 at, const FatalWound& wound);

protected:
    // Builds the mannequin (not on a dedicated server).
    void OnCreate() override;
    // The blood trail, the cough and the face, in that order.
    void OnFrame() override;

private:
    // On exactly when neither dead nor the local human's own body.
    void UpdateBlocker();
    void FitBlocker(const Skeleton& skeleton);
    void ApplyTint();

    // AvatarViewFace.cpp
    void UpdateFace(float dt, double now);
    void UpdateCough(double now);
    // AvatarViewTrail.cpp
    void UpdateDrips(double now);
    void UpdateFootprints(float dt);
    void UpdateFoot(Bone foot, LimbChain chain, FootTrack& track, bool left, float dt);
    bool LegBleeds(bool left) const;

    std::optional<eng::MaterialPropertyBlock> m_Block;  // made on first tint
    bool m_IsBot = false;
    bool m_Dead = false;
    bool m_LocalHuman = false;
    Skeleton m_Prev;          // bone poses before the last Apply
    float m_PrevTime = 0.0f;  // frame time of the last Apply, s
    bool m_HasPrev = false;
    float m_Pallor = 0.0f;  // last applied, 0..1
    float m_BloodPressure = 1.0f;
    eng::Ref<Corpse> m_CurrentCorpse;
    bool m_Eviscerated = false;
    int m_CoughsLeft = 0;
    double m_NextCough = 0.0;  // game time
    bool m_Froth = false;
    bool m_CoughMarked = false;
    float m_Pain = 0.0f;
    double m_PainHold = 0.0;    // game time before which pain does not fade
    double m_WinceUntil = 0.0;  // game time
    float m_FaceJaw = 0.0f;
    float m_FaceLids = 0.0f;
    float m_FaceBrows = 0.0f;
    float m_FaceMouth = 0.0f;
    double m_NextBlink = 0.0;
    double m_BlinkUntil = 0.0;
    eng::Ref<PlayerVoice> m_Voice;
    bool m_VoiceLooked = false;
    std::array<FootTrack, 2> m_Feet{};  // left, right
    DismemberState m_Dismember;
    float m_BleedRate = 0.0f;
    double m_NextDrip = 0.0;
    std::unique_ptr<BeltKit> m_Belt;  // built on the first SetSupplies
    std::vector<WoundSite> m_Sites;
};

}  // namespace qm
