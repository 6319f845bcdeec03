#pragma once
// A part of the engine that the frame loop drives without the scene knowing it: physics, rendering,
// sound, tracking, replication. Each call has a fixed place in the frame.

namespace eng {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;

    // Before anything else of the frame, clocks already advanced: read devices, receive packets.
    virtual void OnFrameStart() {}
    // After the components' physics-step callbacks of each fixed step: where the world steps.
    virtual void OnPhysicsStep() {}
    // After the components' late-frame callbacks.
    virtual void OnLateFrame() {}
    // After the components' end-of-frame callbacks, before destruction is carried out: where the
    // frame is drawn and sent.
    virtual void OnEndOfFrame() {}
    // Once, after the scene has been unloaded; systems shut down in the reverse order of adding.
    virtual void OnShutdown() {}
};

}  // namespace eng
