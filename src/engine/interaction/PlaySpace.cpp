/*
 * Turns and shifts the play space so that the head, its child, ends up where the caller wants it.
 * Turning toward a direction goes through the turn about the head, and the pivot falls back to the
 * space's own position when no head is set.
 */
#include "engine/interaction/PlaySpace.h"

#include <cmath>

#include "engine/scene/GameObject.h"

namespace eng {
namespace {

constexpr float k_HorizontalEpsilon = 1e-6f;  // m²; shorter horizontal parts have no heading

bool Heading(Vec3 v, Vec3& out) {
    const Vec3 flat{v.x, 0.0f, v.z};
    if (LengthSquared(flat) < k_HorizontalEpsilon) return false;
    out = Normalized(flat);
    return true;
}

}  // namespace

Vec3 PlaySpace::HeadPosition() const {
    const GameObject* head = m_Head.Get();
    return head ? head->GetTransform().Position() : GetTransform().Position();
}

void PlaySpace::RotateAroundHead(float degrees) {
    if (!std::isfinite(degrees)) return;
    Transform& transform = GetTransform();
    const Vec3 pivot = HeadPosition();
    const Quat turn = AngleAxis(degrees, k_Up);
    // The pivot must be read before the transform changes, since the head moves with it. Space at
    // (0, 0, 0), head at (1, 1.6, 0), 90 degrees: the space goes to (1, 0, 1) and the head stays
    // put.
    const Vec3 position = pivot + turn * (transform.Position() - pivot);
    transform.SetPositionAndRotation(position, Normalized(turn * transform.Rotation()));
}

void PlaySpace::MatchHeadForward(Vec3 forward) {
    const GameObject* head = m_Head.Get();
    Vec3 want{};
    Vec3 have{};
    if (!head || !Heading(forward, want) || !Heading(head->GetTransform().Forward(), have)) return;
    RotateAroundHead(SignedAngle(have, want, k_Up));
}

void PlaySpace::MoveHeadTo(Vec3 world) {
    if (!IsFinite(world)) return;
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + (world - HeadPosition()));
}

}  // namespace eng
