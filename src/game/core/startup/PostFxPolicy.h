#pragma once
// Lightens the camera's load on a headset: no post-processing, and a dimmer sun, whose shadows and
// light cost the most on a mobile graphics chip. It does nothing on a desktop.

#include "engine/scene/Component.h"

namespace qm {

class PostFxPolicy final : public eng::Component {
public:
    float mobileSunScale = 0.72f;  // factor on the sun's intensity on a headset

    // Built for a standalone headset (Android).
    static bool MobilePlatform();
    // The headset's settings, applied once: the camera beside this component loses its
    // post-processing, and the scene's sun is dimmed in place.
    void ApplyMobilePolicy();

protected:
    void OnCreate() override;
};

}  // namespace qm
