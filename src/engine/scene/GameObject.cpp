/*
 * Passes creation, activation and attachment on to the scene, and checks layers itself before
 * storing them.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
constexpr int k_LayerCount = 32;  // one bit each in a layer mask
}  // namespace

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return Scene::CreateObject(std::move(name), parent);
}

bool GameObject::SetLayer(int layer) {
    // Each layer needs its own bit in a 32-bit mask, so 31 passes and 32 is refused; a refusal
    // leaves the old layer in place.
    if (layer < 0 || layer >= k_LayerCount) {
        LogWarning("Refused layer {} for '{}': layers run from 0 to {}", layer, m_Name, k_LayerCount - 1);
        return false;
    }
    m_Layer = layer;
    return true;
}

void GameObject::SetActive(bool active) { Scene::SetActive(*this, active); }

void GameObject::Attach(std::unique_ptr<Component> component) { Scene::Attach(*this, std::move(component)); }

}  // namespace eng
