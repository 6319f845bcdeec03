#pragma once
// Keeps the quads that hang before the eyes (the vitals overlay, the death fade) wide enough for a
// headset's two eyes: each is scaled so that both eyes' whole fields, seen from where each eye sits
// on the head, fall on it. A quad is never shrunk below its authored size, so on a desktop, whose
// one view the quads were made for, nothing changes. Late in each frame, from the eyes last drawn.

#include <span>
#include <vector>

#include "engine/render/StereoFrame.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace qm {

class EyeCover final : public eng::Component {
public:
    static constexpr float k_Margin = 1.05f;  // share beyond the exact fit, for a head that turns as it draws

    struct Quad {
        eng::Ref<eng::GameObject> object;  // a child of this head, facing it along +z
        float size = 0.0f;                 // m on a side at scale 1
    };
    std::vector<Quad> quads;

    // Scales every quad for these eyes, given in the head's own frame.
    void Fit(std::span<const eng::EyeView> eyes);

protected:
    void OnLateFrame() override;
};

}  // namespace qm
