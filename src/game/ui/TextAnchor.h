#pragma once
// Holds one edge of a label at a fixed point of its board as its text changes. The text renderer
// lays a block out around its middle; a column of names or numbers has to start (or end) at the
// same place whatever its length, so this moves the label by half its width after each layout.

#include "engine/math/Vector.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Component.h"

namespace qm {

class TextAnchor final : public eng::Component {
public:
    eng::TextAlign edge = eng::TextAlign::Left;  // which edge stays put; Center keeps the middle
    eng::Vec3 anchor{0.0f};                      // local position of that edge

    // Places the label at once, for callers that read its bounds before the next frame.
    void Place();

protected:
    void OnLateFrame() override { Place(); }

private:
    int m_Layouts = -1;  // the text's layout count when last placed
};

}  // namespace qm
