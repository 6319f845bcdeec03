/*
 * Creation applies the headset policy in an Android build and does nothing in other builds, a
 * choice made at compile time.
 */
#include "game/core/startup/PostFxPolicy.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"

namespace qm {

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

// The factor works on the current intensity, so a second call would take a sun of 1.0 from 0.72 to
// about 0.52.
void PostFxPolicy::ApplyMobilePolicy() {
    if (eng::Camera* camera = Object().GetComponent<eng::Camera>()) camera->SetPostProcessing(false);
    // The sun the renderer lights and shadows the world with.
    if (eng::Light* sun = eng::Light::Sun()) sun->SetIntensity(sun->Intensity() * mobileSunScale);
}

}  // namespace qm
