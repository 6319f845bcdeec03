#include "game/core/startup/PostFxPolicy.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"

namespace qm {
namespace {

// The scene's sun: the brightest enabled directional light, the one the renderer lights and
// shadows the world with.
eng::Light* SceneSun() {
    eng::Light* sun = nullptr;
    for (eng::Light* light : eng::Light::AllEnabled()) {
        if (light->Type() != eng::LightType::Directional) continue;
        if (!sun || light->Intensity() > sun->Intensity()) sun = light;
    }
    return sun;
}

}  // namespace

bool PostFxPolicy::MobilePlatform() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

void PostFxPolicy::OnCreate() {
    if (MobilePlatform()) ApplyMobilePolicy();
}

void PostFxPolicy::ApplyMobilePolicy() {
    if (eng::Camera* camera = Object().GetComponent<eng::Camera>()) camera->SetPostProcessing(false);
    if (eng::Light* sun = SceneSun()) sun->SetIntensity(sun->Intensity() * mobileSunScale);
}

}  // namespace qm
