#include "engine/interaction/CharacterCapsule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

constexpr float k_MinMove = 1e-5f;        // m; shorter moves are rounding, not walking
constexpr float k_MinFacing = 0.1f;       // cosine; a grazing hit backs off at most ten skins
constexpr float k_OverlapSlack = 0.002f;  // m of overlap too shallow to push back from
constexpr float k_TouchSlack = 0.005f;    // m of gap that still counts as touching
constexpr int k_DepenetrationPasses = 2;  // a corner pushes twice
constexpr int k_MaxOverlaps = 16;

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
    const int spheres = SphereCount();
    const int mask = Mask();
    // Far enough past the move to see what the skin must keep clear of, at any slant.
    const float reachBeyond = k_SkinWidth / k_MinFacing;
    float best = distance;
    contact = CapsuleContact{};
    for (int i = 0; i < spheres; ++i) {
        const float t = spheres > 1 ? static_cast<float>(i) / static_cast<float>(spheres - 1) : 0.0f;
        const Vec3 origin = base + k_Up * (lowest + (highest - lowest) * t);
        const auto found =
            Physics::SphereCast(origin, swept, direction, distance + reachBeyond, mask, QueryTriggers::Ignore);
        if (!found) continue;
        // The skin is kept along the surface's normal, not along the move: a slanting move backs
        // off further, or it would end inside what it met.
        const float facing = std::max(-Dot(direction, found->normal), k_MinFacing);
        const float travel = std::max(0.0f, found->distance - k_SkinWidth / facing);
        if (travel >= best && contact.collider) continue;
        if (travel >= distance) continue;
        best = travel;
        contact.collider = found->collider;
        contact.point = found->point;
        contact.normal = found->normal;
    }
    return contact.collider ? best : distance;
}

int CharacterCapsule::SphereCount() const {
    const float span = m_Height - m_Radius - (m_Step + m_Radius);
    return std::max(1, static_cast<int>(std::ceil(span / m_Radius)) + 1);
}

int CharacterCapsule::Mask() const { return static_cast<int>(Physics::CollisionMask(Object().Layer())); }

// A sweep can report its hit a little late (a centimetre on a slant), which leaves the capsule that
// much inside a wall. What the capsule overlaps at the end of a move pushes it back out sideways,
// and what it ends up touching while moving into it counts as met, late sweep or not.
Vec3 CharacterCapsule::Depenetrate(Vec3 offset, Vec3 direction, std::vector<CapsuleContact>& met) const {
    const float lowest = m_Step + m_Radius;
    const float highest = m_Height - m_Radius;
    const int spheres = SphereCount();
    for (int pass = 0; pass < k_DepenetrationPasses; ++pass) {
        const Vec3 base = Centre() + offset;
        std::array<Collider*, k_MaxOverlaps> found{};
        const int count = Physics::OverlapCapsule(base + k_Up * lowest, base + k_Up * highest, m_Radius + k_TouchSlack,
                                                  found, Mask(), QueryTriggers::Ignore);
        Vec3 push{0.0f};
        for (int i = 0; i < count; ++i) {
            Collider* collider = found[static_cast<size_t>(i)];
            CapsuleContact nearest;
            float nearestGap = m_Radius + k_TouchSlack;
            for (int k = 0; k < spheres; ++k) {
                const float t = spheres > 1 ? static_cast<float>(k) / static_cast<float>(spheres - 1) : 0.0f;
                const Vec3 centre = base + k_Up * (lowest + (highest - lowest) * t);
                const Vec3 surface = collider->ClosestPoint(centre);
                const Vec3 away{centre.x - surface.x, 0.0f, centre.z - surface.z};
                const float gap = Length(away);
                // A centre inside the collider gives no way out; the sweeps keep it from happening.
                if (gap < 1e-6f || gap >= nearestGap) continue;
                nearestGap = gap;
                nearest.collider = collider;
                nearest.point = surface;
                nearest.normal = away / gap;
            }
            if (!nearest.collider) continue;
            if (nearestGap < m_Radius - k_OverlapSlack) push += nearest.normal * (m_Radius - nearestGap);
            const bool known = std::any_of(met.begin(), met.end(),
                                           [collider](const CapsuleContact& c) { return c.collider == collider; });
            if (!known && Dot(direction, nearest.normal) < 0.0f) met.push_back(nearest);
        }
        if (LengthSquared(push) < k_MinMove * k_MinMove) break;
        offset += push;
    }
    return offset;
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
    const size_t swept = met.size();
    result.moved = Depenetrate(result.moved, askedDirection, met);
    for (size_t i = swept; i < met.size(); ++i) {
        met[i].moveDirection = askedDirection;
        met[i].moveLength = asked;
    }
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + result.moved);
    result.contacts = static_cast<int>(met.size());
    // Reported after the move, so a handler that reads the capsule sees where it ended.
    for (const CapsuleContact& contact : met) hit.Raise(contact);
    return result;
}

}  // namespace eng
