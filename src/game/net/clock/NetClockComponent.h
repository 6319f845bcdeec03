#pragma once
// The network clock's place in the frame: early in every frame, before the ordinary game
// components, it hands the clock the session's reading of server time (or tells it that no session
// listens), so that every sample taken and every remote record shown in the frame uses the same
// offset and delay. Without it the clock stays on local time.

#include "engine/scene/Component.h"

namespace qm {

class NetClockComponent : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = -10000;  // after the client-only switches, before the rest

    int ExecutionOrder() const override { return k_ExecutionOrder; }

protected:
    void OnFrame() override;
};

}  // namespace qm
