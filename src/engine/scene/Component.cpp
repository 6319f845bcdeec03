/*
 * Forwards a component's switches to the scene and its routines to the scheduler; m_Object is null
 * until the component is attached, so a constructor must not call these methods.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

namespace eng {

Transform& Component::GetTransform() const { return m_Object->GetTransform(); }

void Component::SetEnabled(bool enabled) { Scene::SetEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const { return m_Enabled && m_Object->ActiveInHierarchy() && !IsDestroying(); }

// The object's own destruction counts too, even when this component was not itself marked.
bool Component::IsDestroying() const { return m_Destroying || m_Object->IsDestroying(); }

void Component::StartRoutine(Routine routine) { Routines::Start(*this, std::move(routine)); }

void Component::StopRoutines() { Routines::StopOwnedBy(*this); }

}  // namespace eng
