#include "engine/interaction/CharacterCapsule.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

constexpr float k_MinMove = 1e-5f;  // m; shorter moves are rounding, not walking

}  // namespace

bool CharacterCapsule::SetSize(float radius, float height, float stepOffset) {
    const bool finite = std::isfinite(radius) && std::isfinite(height) && std::isfinite(stepOffset);
    if (!finite || radius <= k_SkinWidth || height < 2.0f * radius || stepOffset < 0.0f ||
        stepOffset + 2.0f * radius > height) {
        LogWarning("Refused a character capsule of radius {} m, height {} m and step {} m", radius, height, stepOffset);
        return false;
    }
    m_Radius = radius;
    m_Height = height;
    m_Step = stepOffset;
    return true;
}

Vec3 CharacterCapsule::Centre() const {
    const Vec3 floor = GetTransform().Position();
    const GameObject* head = m_Head.Get();
    const Vec3 above = head ? head->GetTransform().Position() : floor;
    return {above.x, floor.y, above.z};
}

Vec3 CharacterCapsule::Bottom() const { return Centre(); }
Vec3 CharacterCapsule::Top() const { return Centre() + k_Up * m_Height; }

// Sweeps a column of spheres that stands in for the capsule above the step height: spheres no
// farther apart than the radius, so no edge slips between them. The swept spheres are a skin
// thinner than the capsule, so one that ends a move at the skin's distance does not start the next
// sweep inside what it met (a sweep does not report what it starts in).
float CharacterCapsule::Sweep(Vec3 offset, Vec3 direction, float distance, CapsuleContact& contact) const {
    const Vec3 base = Centre() + offset;
    const float swept = m_Radius - k_SkinWidth;
    const float lowest = m_Step + m_Radius;
    const float highest = m_Height - m_Radius;
    const int spheres = std::max(1, static_cast<int>(std::ceil((highest - lowest) / m_Radius)) + 1);
    const int mask = static_cast<int>(Physics::CollisionMask(Object().Layer()));
    float best = distance;
    contact = CapsuleContact{};
    for (int i = 0; i < spheres; ++i) {
        const float t = spheres > 1 ? static_cast<float>(i) / static_cast<float>(spheres - 1) : 0.0f;
        const Vec3 origin = base + k_Up * (lowest + (highest - lowest) * t);
        const auto found =
            Physics::SphereCast(origin, swept, direction, distance + k_SkinWidth, mask, QueryTriggers::Ignore);
        if (!found) continue;
        const float travel = std::max(0.0f, found->distance - k_SkinWidth);
        if (travel >= best && contact.collider) continue;
        if (travel >= distance) continue;
        best = travel;
        contact.collider = found->collider;
        contact.point = found->point;
        contact.normal = found->normal;
    }
    return contact.collider ? best : distance;
}

CapsuleMove CharacterCapsule::Move(Vec3 motion) {
    CapsuleMove result;
    if (!IsActiveAndEnabled() || !IsFinite(motion)) return result;
    Vec3 left{motion.x, 0.0f, motion.z};
    const float asked = Length(left);
    if (asked < k_MinMove) return result;
    const Vec3 askedDirection = left / asked;
    std::vector<CapsuleContact> met;
    for (int slide = 0; slide < k_MaxSlides; ++slide) {
        const float length = Length(left);
        if (length < k_MinMove) break;
        const Vec3 direction = left / length;
        CapsuleContact contact;
        const float travel = Sweep(result.moved, direction, length, contact);
        result.moved += direction * travel;
        if (!contact.collider) break;
        contact.moveDirection = askedDirection;
        contact.moveLength = asked;
        met.push_back(contact);
        // What is left of the move runs along the surface; the part into it is lost.
        const Vec3 normal = Normalized(Vec3{contact.normal.x, 0.0f, contact.normal.z});
        const Vec3 rest = direction * (length - travel);
        left = LengthSquared(normal) > 0.0f ? ProjectOnPlane(rest, normal) : Vec3(0.0f);
    }
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + result.moved);
    result.contacts = static_cast<int>(met.size());
    // Reported after the move, so a handler that reads the capsule sees where it ended.
    for (const CapsuleContact& contact : met) hit.Raise(contact);
    return result;
}

}  // namespace eng
