#pragma once
// Where an object stands: a local pose (position, rotation, scale) relative to its parent, and the
// parent and ordered children that make the hierarchy. World values are worked out from the chain of
// parents when asked. Scale is per axis and is not carried through rotations (no shear).
//
// Every change of a local pose or a parent is counted, so that whatever copies world poses
// elsewhere (the physics, each step) passes over the transforms that have not moved since it last
// looked instead of working their poses out again.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_Object(&owner) { NoteChange(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return *m_Object; }
    Transform* Parent() const { return m_Parent; }
    const std::vector<Transform*>& Children() const { return m_Children; }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    // The first direct child with this name, or nullptr.
    Transform* FindChild(std::string_view name) const;
    // True when `other` is this transform or one of its parents.
    bool IsUnder(const Transform& other) const;

    // Moves under `parent` (nullptr: to the scene root), as the last child. With `keepWorldPose`
    // the object stays where it stands in the world; otherwise its local pose is kept. A parent
    // that is this object or lies below it is refused with a warning.
    bool SetParent(Transform* parent, bool keepWorldPose = true);

    Vec3 LocalPosition() const { return m_LocalPosition; }
    Quat LocalRotation() const { return m_LocalRotation; }
    Vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalPosition(Vec3 position) {
        m_LocalPosition = position;
        NoteChange();
    }
    void SetLocalRotation(const Quat& rotation) {
        m_LocalRotation = rotation;
        NoteChange();
    }
    void SetLocalScale(Vec3 scale) {
        m_LocalScale = scale;
        NoteChange();
    }

    // The count of transform changes so far, in the whole process; it only rises.
    static uint64_t ChangeCount() { return s_ChangeCount; }
    // Whether this transform's world pose may have changed after the count stood at `count`: its
    // own local pose or parent changed, or those of one above it.
    bool ChangedSince(uint64_t count) const;

    Vec3 Position() const;
    Quat Rotation() const;
    // The world scale as the product of the local scales up the chain.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 position);
    void SetRotation(const Quat& rotation);
    void SetPositionAndRotation(Vec3 position, const Quat& rotation);

    Vec3 Forward() const { return Rotation() * k_Forward; }
    Vec3 Right() const { return Rotation() * k_Right; }
    Vec3 Up() const { return Rotation() * k_Up; }

    // Local to world for points (scale, rotation, position), directions (rotation only) and
    // vectors (scale and rotation), and back. Going back through a zero scale gives 0 on that axis.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const;
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;
    Mat4 LocalToWorld() const;

private:
    friend class Scene;

    void NoteChange() { m_Changed = ++s_ChangeCount; }

    inline static uint64_t s_ChangeCount = 0;

    GameObject* m_Object;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vec3 m_LocalPosition{0.0f};
    Quat m_LocalRotation = Quat::Identity();
    Vec3 m_LocalScale{1.0f};
    uint64_t m_Changed = 0;  // the count at this transform's last change
};

}  // namespace eng
