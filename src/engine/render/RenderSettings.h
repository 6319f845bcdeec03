#pragma once
// The look of the whole scene: sky and ambient light, exposure, shadow reach and quality,
// antialiasing. One set per process, read at every draw.

#include "engine/render/Color.h"

namespace eng {

struct RenderSettings {
    Color skyColor{0.45f, 0.55f, 0.70f, 1.0f};       // what a camera clearing to the sky shows
    Color ambientSky{0.42f, 0.47f, 0.55f, 1.0f};     // light from above on upward faces
    Color ambientGround{0.20f, 0.18f, 0.16f, 1.0f};  // light from below on downward faces
    float ambientIntensity = 1.0f;
    float exposure = 1.0f;         // multiplies the light before tone mapping
    float shadowDistance = 25.0f;  // m from the camera within which the sun casts shadows
    int shadowResolution = 2048;   // px, the side of the sun's shadow map
    float shadowBias = 0.002f;     // depth units, keeps lit faces from shadowing themselves
    int msaaSamples = 4;           // 1 turns antialiasing off
    int maxPointLights = 8;        // at most this many point lights per camera

    static RenderSettings& Current();
};

}  // namespace eng
