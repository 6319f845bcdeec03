/*
 * Works out world poses by recursing up the parent chain; nothing is cached, so each call costs
 * the depth of the hierarchy. World setters turn their value into the parent's frame and store it
 * through the local setters, which count the change. Reparenting goes through Scene, after a check
 * that keeps the hierarchy free of loops.
 */
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

// Dividing by a zero scale has no meaning; the axis it flattened stays flat.
Vec3 DivideScale(Vec3 v, Vec3 scale) {
    Vec3 out{0.0f};
    for (int axis = 0; axis < 3; ++axis) out[axis] = scale[axis] != 0.0f ? v[axis] / scale[axis] : 0.0f;
    return out;
}

}  // namespace

Transform* Transform::FindChild(std::string_view name) const {
    for (Transform* child : m_Children) {
        if (child->Object().Name() == name) return child;
    }
    return nullptr;
}

bool Transform::IsUnder(const Transform& other) const {
    for (const Transform* at = this; at; at = at->m_Parent) {
        if (at == &other) return true;
    }
    return false;
}

// The world pose has to be read before Reparent, since afterwards the same getters would answer
// through the new parent. The refusal covers the transform itself too, because IsUnder starts at
// its own object.
bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent && parent->IsUnder(*this)) {
        LogWarning("Refused to put '{}' under '{}': that would make a loop in the hierarchy", Object().Name(),
                   parent->Object().Name());
        return false;
    }
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = LossyScale();
    // Callbacks that the move sets off wait until the pose is right.
    Scene::Batch batch;
    Scene::Reparent(*this, parent);
    if (keepWorldPose) {
        SetPositionAndRotation(position, rotation);
        // A world scale of 6 under a parent scaled by 2 becomes a local 3; under a parent scaled
        // by 0 on an axis the local scale there becomes 0.
        SetLocalScale(m_Parent ? DivideScale(scale, m_Parent->LossyScale()) : scale);
    }
    return true;
}

// A count read as 7 is passed by the next change, stamped 8; a stamp equal to the count is not a
// change since. Parents are asked because moving one stamps only itself, not its children.
bool Transform::ChangedSince(uint64_t count) const {
    for (const Transform* at = this; at; at = at->m_Parent) {
        if (at->m_Changed > count) return true;
    }
    return false;
}

Vec3 Transform::Position() const { return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition; }

Quat Transform::Rotation() const { return m_Parent ? m_Parent->Rotation() * m_LocalRotation : m_LocalRotation; }

Vec3 Transform::LossyScale() const { return m_Parent ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale; }

void Transform::SetPosition(Vec3 position) {
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quat& rotation) {
    SetLocalRotation(m_Parent ? Inverse(m_Parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vec3 position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Position() + Rotation() * (LossyScale() * local); }

// Undoes TransformPoint in reverse order: position off first, then rotation, then scale.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return DivideScale(Inverse(Rotation()) * (world - Position()), LossyScale());
}

Vec3 Transform::InverseTransformDirection(Vec3 world) const { return Inverse(Rotation()) * world; }

Vec3 Transform::TransformVector(Vec3 local) const { return Rotation() * (LossyScale() * local); }

Vec3 Transform::InverseTransformVector(Vec3 world) const {
    return DivideScale(Inverse(Rotation()) * world, LossyScale());
}

Mat4 Transform::LocalToWorld() const {
    const Mat4 local = glm::translate(Mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                       glm::scale(Mat4(1.0f), m_LocalScale);
    return m_Parent ? m_Parent->LocalToWorld() * local : local;
}

}  // namespace eng
