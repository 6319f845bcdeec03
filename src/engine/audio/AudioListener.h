#pragma once
// The ears of the scene. The first enabled listener on an active object is the one that hears; a
// low-pass filter beside it muffles every source that does not bypass listener effects.

#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioListener final : public Component {
public:
    ~AudioListener() override;
    // The listener that hears, or nullptr.
    static AudioListener* Active();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Muffles what the listener beside it hears while enabled.
class AudioLowPassFilter final : public Component {
public:
    float cutoffFrequency = 5000.0f;  // Hz; frequencies above it are cut
};

// Where the ears are and what they hear through, this frame.
struct ListenerState {
    Vec3 position{0.0f};
    Quat rotation = Quat::Identity();
    bool muffled = false;       // a low-pass filter on the listener is on
    float cutoffHz = 22000.0f;  // its cut-off while on

    // Without a listener the ears sit at the origin, facing +z, unfiltered.
    static ListenerState Current();
};

}  // namespace eng
