#pragma once
// Marks an object that exists only on clients: on a dedicated server it switches its own object
// off as soon as it is created, before any other component of the scene, so that nothing beneath
// it starts there.

#include "engine/scene/Component.h"

namespace qm {

class ClientOnly : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = -20000;  // ahead of everything else in the scene

    int ExecutionOrder() const override { return k_ExecutionOrder; }

protected:
    void OnCreate() override;
};

}  // namespace qm
