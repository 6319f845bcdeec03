/*
 * Keeps one shared list of enabled lights, which a Light joins in OnEnable and leaves in OnDisable
 * or on destruction, and picks the sun from it.
 */
#include "engine/render/Light.h"

#include <algorithm>

namespace eng {

namespace {
std::vector<Light*>& Listed() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

const std::vector<Light*>& Light::AllEnabled() { return Listed(); }

Light* Light::Sun() {
    Light* sun = nullptr;
    for (Light* light : Listed()) {
        if (light->Type() != LightType::Directional) continue;
        // On equal intensity the light enabled earlier stays the sun.
        if (!sun || light->Intensity() > sun->Intensity()) sun = light;
    }
    return sun;
}

Light::~Light() { OnDisable(); }

void Light::OnEnable() {
    if (m_Listed) return;
    Listed().push_back(this);
    m_Listed = true;
}

void Light::OnDisable() {
    if (!m_Listed) return;
    auto& list = Listed();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Listed = false;
}

}  // namespace eng
