#pragma once
// The upright capsule that walking pushes through the world. It stands on the play space's floor
// under the head and moves its object (the play space) by sweeps: a move stops at what the capsule
// meets and slides along it, and each thing met is reported. Walls stop it; anything lower than the
// step height is stepped over, and the floor is never met, so the capsule keeps its height.
// It collides with what its object's layer collides with, triggers aside.

#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace eng {

class Collider;

struct CapsuleContact {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};         // away from what was met
    Vec3 moveDirection{0.0f};  // unit, the asked move
    float moveLength = 0.0f;   // m asked
};

struct CapsuleMove {
    Vec3 moved{0.0f};  // m the object went
    int contacts = 0;  // things met on the way
};

class CharacterCapsule final : public Component {
public:
    static constexpr float k_DefaultRadius = 0.2f;  // m
    static constexpr float k_DefaultHeight = 1.8f;  // m, caps included
    static constexpr float k_DefaultStep = 0.3f;    // m; a curb or a low crate is walked over
    static constexpr float k_SkinWidth = 0.02f;     // m kept between the capsule and what it meets
    static constexpr int k_MaxSlides = 3;           // a corner takes two; a third is a safe margin

    float Radius() const { return m_Radius; }
    float Height() const { return m_Height; }
    float StepOffset() const { return m_Step; }
    // Radius above the skin width, height at least twice the radius and above the step; anything
    // else is refused with a warning.
    bool SetSize(float radius, float height, float stepOffset);

    // The head that the capsule stands under; without one, under the object's own position.
    void SetHead(GameObject* head) { m_Head = head; }

    // Moves the object by `motion` as far as the world lets it. Nothing while switched off; the
    // vertical part of the motion is left out.
    CapsuleMove Move(Vec3 motion);

    // Base and top of the capsule in the world, as it stands now.
    Vec3 Bottom() const;
    Vec3 Top() const;

    Event<const CapsuleContact&> hit;

private:
    Vec3 Centre() const;
    float Sweep(Vec3 offset, Vec3 direction, float distance, CapsuleContact& contact) const;
    // The offset moved out of what it overlaps; what it touches while moving along `direction`
    // into it is added to `met`.
    Vec3 Depenetrate(Vec3 offset, Vec3 direction, std::vector<CapsuleContact>& met) const;
    int SphereCount() const;
    int Mask() const;

    float m_Radius = k_DefaultRadius;
    float m_Height = k_DefaultHeight;
    float m_Step = k_DefaultStep;
    Ref<GameObject> m_Head;
};

}  // namespace eng
