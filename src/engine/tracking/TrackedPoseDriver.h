#pragma once
// Puts its object where the device tracks one node, as a local pose under the play-space origin.
// While the node is not tracked the object keeps its last pose. Runs before anything that moves the
// play space or reads the hands in a frame.

#include "engine/scene/Component.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng {

class TrackedPoseDriver final : public Component {
public:
    static constexpr int k_ExecutionOrder = -300;

    explicit TrackedPoseDriver(TrackedNode node = TrackedNode::Head) : m_Node(node) {}

    TrackedNode Node() const { return m_Node; }
    void SetNode(TrackedNode node) { m_Node = node; }
    int ExecutionOrder() const override { return k_ExecutionOrder; }

    // Takes the device's pose now, as each frame does.
    void Apply();

protected:
    void OnFrame() override { Apply(); }

private:
    TrackedNode m_Node;
};

}  // namespace eng
