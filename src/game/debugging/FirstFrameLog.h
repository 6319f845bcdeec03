#pragma once
// Says once how long the client took from process start to its first drawn frame, so that a slow
// start-up shows in any log. Runs after the renderer in the frame, so the frame it reports is drawn.

#include "engine/scene/EngineSystem.h"

namespace qm {

class FirstFrameLog final : public eng::EngineSystem {
public:
    // Adds the report after the systems already installed; the render system must come first.
    static void Install();

    void OnEndOfFrame() override;

private:
    bool m_Reported = false;
};

}  // namespace qm
