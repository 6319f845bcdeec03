#pragma once
// The behaviour attached to an object. The scene calls it: on creation (once, when its object is
// first active in the hierarchy), on enable and disable (as it and its object's hierarchy switch on
// and off), on start (once, before its first frame), in each phase of the frame, and on destroy.
// Within a phase components run by execution order (lower first), then by creation.
// Include "engine/scene/GameObject.h" to reach the object and the templated look-ups.

#include <cstdint>

#include "engine/scene/SceneItem.h"

namespace eng {

class GameObject;
class Transform;
class Routine;

class Component : public SceneItem {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& Object() const { return *m_Object; }
    Transform& GetTransform() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;
    // Destroy has been asked for; the component goes at the end of the frame.
    bool IsDestroying() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine at once up to its first wait; the frame loop resumes it from then on. It dies
    // with this component (or its object), wherever it waits.
    void StartRoutine(Routine routine);
    // Ends every routine this component started; none is resumed again.
    void StopRoutines();

    // Lower runs earlier within each phase. One number per type.
    virtual int ExecutionOrder() const { return 0; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnDestroy() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnEndOfFrame() {}

private:
    friend class Scene;
    friend class GameObject;

    GameObject* m_Object = nullptr;
    uint64_t m_Sequence = 0;  // creation order, the tie-break within an execution order
    int m_Order = 0;
    bool m_Enabled = true;
    bool m_Created = false;       // the creation callback has run
    bool m_EnableCalled = false;  // the last callback was enable
    bool m_Started = false;
    bool m_Destroying = false;
};

}  // namespace eng
