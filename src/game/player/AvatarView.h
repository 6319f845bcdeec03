#pragma once
// The visible body of a player, of the training dummy and of the lobby figure. It never changes
// game state. It holds the 16 bone transforms of the body, moves them to each solved skeleton (and
// remembers where they were, for bone velocities), and refits the body blocker, the capsule that
// other bodies and thrown props strike, to the pose. The blocker stands on the floor under the
// pelvis and reaches a little above the head; it is off for the local human, who must not collide
// with their own body, and for the dead.
//
// The skin, face, wounds, blood and corpse of the body join this component later; the fields and
// operations here are the ones every other part of a fight relies on.
//
// Sources: AvatarView.cpp (bones, apply, velocity, owner view and dead state of the blocker).

#include <array>
#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/Skeleton.h"
#include "game/core/Enums.h"

namespace eng {
class CapsuleCollider;
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

class AvatarView final : public eng::Component {
public:
    static constexpr size_t k_BoneCount = 16;
    static constexpr float k_BlockerSink = 0.07f;        // m the blocker reaches below the feet
    static constexpr float k_BlockerHeadroom = 0.12f;    // m above the head
    static constexpr float k_BlockerMinHeight = 0.6f;    // m
    static constexpr float k_MinVelocityTime = 0.0001f;  // s; shorter frames give no bone velocity

    // Set in the editor; an entry may be empty. Each names the object whose transform is the bone
    // (a transform itself cannot be referenced safely).
    std::array<eng::Ref<eng::GameObject>, k_BoneCount> bones{};
    eng::Ref<eng::CapsuleCollider> bodyBlocker;  // may be absent
    uint64_t ownerId = 0;                        // the owning player's object, written by it
    uint16_t lifeId = 0;                         // the owning player's life, written by it

    // Moves the bones to the skeleton and refits the blocker.
    void Apply(const Skeleton& skeleton);
    // World velocity of a bone since the previous Apply; zero before the second one.
    eng::Vec3 BoneVelocity(Bone bone) const;
    // The transform that shows a bone now; none outside 0..15.
    eng::Transform* DisplayBone(int bone) const;
    // The local human's own body does not block; a bot is marked for its tint.
    void SetOwnerView(bool localHuman, bool isBot);
    void SetDead(bool dead);
    bool Dead() const { return m_Dead; }
    // The live transform of a bone, or none.
    eng::Transform* BoneTransform(Bone bone) const;

private:
    // On exactly when neither dead nor the local human's own body.
    void UpdateBlocker();
    void FitBlocker(const Skeleton& skeleton);

    bool m_IsBot = false;
    bool m_Dead = false;
    bool m_LocalHuman = false;
    Skeleton m_Prev;          // bone poses before the last Apply
    float m_PrevTime = 0.0f;  // frame time of the last Apply, s
    bool m_HasPrev = false;
};

}  // namespace qm
