#pragma once
// A limb cut but not through: the severed piece dangles from the stump by a short, limited,
// breakable joint whose anchor follows the moving bone every physics step, with a strip of skin
// drawn between them. It is freed exactly once: by a completed cut, a grab or carry, a broken
// joint or the loss of its bone or piece.
//
// Sources: HangingLimb.cpp (attach, release, rebind, free), HangingLimbStep.cpp (the anchor each
// physics step, the skin strip, the joint break).

#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class Collider;
class GameObject;
class Joint;
class LineRenderer;
class Material;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

class HangingLimb final : public eng::Component {
public:
    static constexpr float k_MinBreakForce = 60.0f;  // N
    static constexpr float k_MinFreedLife = 5.0f;    // s a freed piece lives at least
    static constexpr float k_StripBack = 0.02f;      // m the strip reaches past each hinge

    // Leaves the registry however it goes, also with a scene forgotten without its callbacks, so
    // that no later release or lookup reads a limb that is gone.
    ~HangingLimb() override;

    static HangingLimb* Attach(eng::GameObject* owner, LimbChain chain, uint8_t boneId, eng::Transform* bone,
                               eng::Vec3 hinge, eng::Rigidbody* piece, std::shared_ptr<eng::Material> flap,
                               float breakForce, float pieceLifetime);
    static bool Release(eng::GameObject* owner, LimbChain chain, eng::Vec3 impulse);
    static void Release(eng::Rigidbody* piece);
    static eng::Rigidbody* PieceOf(eng::GameObject* owner, LimbChain chain);
    // Hands the owner's limbs to a new owner (its corpse), on that body's bones, and keeps each
    // piece from striking the given colliders.
    static void Rebind(eng::GameObject* owner, eng::GameObject* newOwner, std::span<eng::Transform* const> bones,
                       std::span<eng::Collider* const> ignore);
    static const std::vector<HangingLimb*>& All() { return s_All; }

    // The common release path; true the first time only.
    bool Free(eng::Vec3 impulse);
    bool Freed() const { return m_Freed; }
    eng::Rigidbody* Piece() const;
    eng::Joint* Joint() const;

    // After the bodies are posed, like the entrails.
    int ExecutionOrder() const override { return 220; }

protected:
    void OnPhysicsStep() override;
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    void OnJointBroken();

    static inline std::vector<HangingLimb*> s_All;

    eng::Ref<eng::GameObject> m_Owner;
    LimbChain m_Chain = LimbChain::LeftArm;
    uint8_t m_BoneId = 0;
    eng::Ref<eng::GameObject> m_Bone;  // the stump bone's object
    eng::Vec3 m_Local{0.0f};           // hinge in the bone's frame
    eng::Ref<eng::Rigidbody> m_Anchor;
    eng::Ref<eng::Rigidbody> m_Piece;
    eng::Ref<eng::Joint> m_Joint;
    eng::Ref<eng::LineRenderer> m_Flap;
    eng::Vec3 m_PieceLocal{0.0f};
    eng::Vec3 m_LastAnchor{0.0f};
    float m_PieceLifetime = 0.0f;
    bool m_Freed = false;  // two physics steps in one frame must not free it twice
    eng::Subscription m_Broken;
};

}  // namespace qm
