#pragma once
// The engine settings every role shares, applied once before the first scene loads: the physics
// step, the largest frame step, the layer matrix, the solver iterations, and on a server or in
// batch mode a frame rate tied to the physics rate with no vertical sync.

namespace qm {

class AppBootstrap {
public:
    static void Init();
};

}  // namespace qm
