#pragma once
// A dying avatar's body as a ragdoll: its own object with 16 bone transforms and body meshes, one
// rigid body and collider per remaining bone, character joints between them, death throes for a
// few seconds, blood and gibs when a weapon strikes it, a pool and smears on the floor, and after
// its lifetime it sinks into the floor and is gone. A live pool bounds the number of corpses; a
// kept corpse (the training dummy) stays for good and never counts against it.
//
// Sources: Corpse.cpp (create, pool, keep, count, destruction, tint), CorpsePhysics.cpp (bodies,
// colliders, joints, launch, throes), CorpseFrame.cpp (death pool, smears, sinking),
// CorpseStrike.cpp (CorpseFlesh contacts and strikes).

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/core/DismemberState.h"
#include "game/core/Enums.h"
#include "game/gore/Entrails.h"

namespace eng {
class Collider;
class GameObject;
class Mesh;
class Rigidbody;
class Transform;
struct Collision;
}  // namespace eng

namespace qm {

class AvatarView;
struct FatalWound;

struct CorpseBoneLayout {
    Bone bone = Bone::Pelvis;
    std::optional<Bone> parent;
    float share = 0.0f;  // of the corpse mass
};

class Corpse final : public eng::Component {
public:
    static constexpr size_t k_LayoutCount = 16;
    static constexpr size_t k_TwitchCount = 14;
    static constexpr float k_MinBodyMass = 0.3f;     // kg
    static constexpr float k_MinCorpseMass = 10.0f;  // kg the masses are worked from at least
    static constexpr int k_SolverIterations = 12;
    static constexpr float k_LinearDamping = 0.05f;
    static constexpr float k_AngularDamping = 0.6f;
    static constexpr float k_MaxDepenetration = 3.0f;  // m/s
    static constexpr float k_JointProjection = 0.05f;  // m
    static constexpr float k_BloodPerStrike = 0.05f;
    static constexpr float k_PoolAfter = 1.5f;   // s
    static constexpr float k_SmearAfter = 2.0f;  // s
    static constexpr int k_SmearEveryFrames = 6;
    static constexpr float k_SmearStep = 0.22f;     // m of horizontal pelvis travel
    static constexpr float k_SinkSpeed = 0.25f;     // m/s
    static constexpr float k_SinkFor = 2.5f;        // s
    static constexpr float k_FleshInterval = 0.2f;  // s a part ignores contacts after a strike
    static constexpr float k_MinTrunkSpan = 0.06f;  // m of a refitted trunk box
    static const std::array<CorpseBoneLayout, k_LayoutCount> s_Layout;
    static const std::array<Bone, k_TwitchCount> s_Twitch;

    BoneSet bones{};  // the corpse's own bones; an entry may be empty

    // Raised on each weapon strike: (part, point, speed).
    eng::Event<eng::Transform&, eng::Vec3, float> Hit;

    // None on a dedicated server, without a view or with an unbuilt mannequin.
    static Corpse* Create(AvatarView* view, eng::GameObject& owner, const FatalWound& wound,
                          const DismemberState& dismember, eng::Color tint, const std::optional<TorsoCut>& torsoCut);
    static int Count();
    // Kept for good: no pool, no throes, no sinking, outside the pool limit.
    void Keep();
    bool Kept() const { return m_Kept; }
    bool Sinking() const { return m_Sinking; }
    bool Bisected() const { return m_Bisected; }
    float Blood() const { return m_Blood; }
    eng::Rigidbody* BodyOf(Bone bone) const;
    const std::vector<eng::Ref<eng::Collider>>& Colliders() const { return m_Colliders; }
    const std::vector<eng::Ref<eng::Rigidbody>>& Bodies() const { return m_Bodies; }
    const std::optional<TorsoCut>& Trunk() const { return m_Trunk; }
    // A weapon's strike on one of its parts (CorpseStrike.cpp).
    void Strike(eng::Transform& part, eng::Vec3 point, eng::Vec3 outward, float speed, eng::Collider* weapon);
    // The mass of a layout row's body for a configured corpse mass.
    static float BodyMass(float corpseMass, float share);

protected:
    void OnPhysicsStep() override;  // throes (CorpsePhysics.cpp)
    void OnFrame() override;        // pool, smears, sinking (CorpseFrame.cpp)
    void OnDestroy() override;      // pool removal, the gore it owned, its meshes

private:
    void BuildPhysics(const DismemberState& dismember, float corpseMass);
    void Launch(const AvatarView& view, const FatalWound& wound);
    void Throes(double now);
    void Tint(eng::Color tint);
    static void DropDead();

    static inline std::vector<eng::Ref<Corpse>> s_Live;  // oldest first

    std::vector<std::shared_ptr<eng::Mesh>> m_Meshes;  // destroyed with the corpse
    std::vector<eng::Ref<eng::Rigidbody>> m_Bodies;    // layout order
    std::vector<eng::Ref<eng::Collider>> m_Colliders;
    double m_Born = 0.0;
    float m_Lifetime = 75.0f;  // s; the largest float when kept
    float m_Throes = 7.0f;     // s
    float m_ThroesStrength = 0.9f;
    double m_NextSpasm = 0.0;
    int m_Burst = 0;
    std::array<eng::Ref<eng::Rigidbody>, 16> m_Rbs{};
    eng::Color m_Skin = eng::Color::White();
    float m_Blood = 1.0f;
    bool m_Sinking = false;
    bool m_Pooled = false;
    double m_SinkStart = 0.0;
    bool m_Bisected = false;
    eng::Vec3 m_LastSmear{0.0f};
    bool m_HasSmear = false;
    bool m_Kept = false;
    std::optional<TorsoCut> m_Trunk;
};

// The contact hook on each corpse part: weapon contacts fast enough become strikes.
class CorpseFlesh final : public eng::Component {
public:
    eng::Ref<Corpse> corpse;

protected:
    void OnStart() override;  // subscribes the part's body
    void OnDestroy() override;

private:
    void OnContact(const eng::Collision& collision);  // CorpseStrike.cpp

    double m_Next = 0.0;  // game time before which contacts are ignored
    eng::Subscription m_Contact;
};

}  // namespace qm
