#pragma once
// Drives every network session from the frame loop: receiving at the start of the frame, so that
// what arrived is in place before the components run, and sending at its end. At shutdown it gives
// the goodbyes at most the longest linger time to leave.

#include "engine/scene/EngineSystem.h"

namespace eng {

class ReplicationSystem final : public EngineSystem {
public:
    void OnFrameStart() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;
};

}  // namespace eng
