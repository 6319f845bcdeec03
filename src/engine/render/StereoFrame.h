#pragma once
// What a headset asks of one frame: the head camera is drawn once for each eye, from where that eye
// sits on the head, with the eye's own field of view, into the image the headset handed out for it.
// The scene is culled and its sun's shadows drawn once for both eyes; the screen shows one eye.

#include <array>
#include <memory>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Ref.h"

namespace eng {

struct EyeView {
    Vec3 position{0.0f};  // m, in the head camera's own frame
    Quat rotation = Quat::Identity();
    FovAngles fov;
    std::shared_ptr<RenderTarget> target;  // this frame's image of the eye
};

struct StereoFrame {
    Ref<Camera> camera;
    std::array<EyeView, 2> eyes;  // left, right
    int mirroredEye = 0;          // the eye the screen shows
};

}  // namespace eng
