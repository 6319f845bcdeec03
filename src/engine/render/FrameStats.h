#pragma once
// What drawing cost: counted per camera render and summed per frame.

namespace eng {

struct FrameStats {
    int cameras = 0;          // cameras drawn
    int drawCalls = 0;        // draw calls of the scene, instanced ones counted once
    int triangles = 0;        // triangles drawn, every instance counted
    int instances = 0;        // objects drawn by those calls
    int culled = 0;           // renderers outside the camera or its mask
    int shadowDrawCalls = 0;  // draw calls into the sun's shadow map
    int shadowTriangles = 0;
    int skipped = 0;  // draws refused: no mesh, no material, or a shader that does not build

    FrameStats& operator+=(const FrameStats& other);
};

}  // namespace eng
