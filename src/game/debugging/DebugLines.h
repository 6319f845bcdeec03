#pragma once
// Thin coloured lines drawn from anywhere in the frame: hit volumes, blade sweeps, trails, crosses
// at impact points. Every line of a frame goes into one line mesh with a colour per vertex and is
// drawn in one call late in the frame, on the debug layer. A line lasts for the frame it was added
// in, or for a given span of game time.
// One instance per scene, placed with its material; the drawing functions are static and do
// nothing while no instance exists, so callers never check.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/WorldShape.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
}  // namespace eng

namespace qm {

class DebugLines final : public eng::Component {
public:
    struct Timed {
        eng::Vec3 a;
        eng::Vec3 b;
        eng::Color32 c;
        double until = 0.0;  // game time (s) after which the line is dropped
    };

    // A frame holding more than this many vertices takes no more lines.
    static constexpr int k_MaxFrameVertices = 60000;
    // Timed lines are refused while this many are pending.
    static constexpr int k_MaxTimed = 20000;
    // Each side of the cube the lines are counted inside of for culling (m): never culled.
    static constexpr float k_WorldBoundsSize = 1000.0f;

    // The material the lines are drawn with; it must show vertex colours. Without it nothing is
    // drawn.
    std::shared_ptr<eng::Material> material;

    DebugLines();
    ~DebugLines() override;

    static DebugLines* Instance() { return s_Instance.Get(); }

    // One segment for this frame (duration <= 0, or no number) or for `duration` seconds of game time.
    static void Line(eng::Vec3 a, eng::Vec3 b, eng::Color c, float duration = 0.0f);
    // Three lines through p along the world's axes, each 2 x size long.
    static void Cross(eng::Vec3 p, float size, eng::Color c, float duration = 0.0f);
    // A closed polygon of `segments` sides for this frame, its first corner at center + radius x axisA.
    static void Circle(eng::Vec3 center, eng::Vec3 axisA, eng::Vec3 axisB, float radius, eng::Color c,
                       int segments = 16);
    // The outline of a shape for this frame.
    static void Shape(const WorldShape& s, eng::Color c);

    // What the current frame holds so far, and the pending timed lines.
    int FrameVertexCount() const { return static_cast<int>(m_Verts.size()); }
    int TimedCount() const { return static_cast<int>(m_Timed.size()); }
    // The mesh drawn last (its vertices are the last frame's lines).
    const eng::Mesh& LineMesh() const { return *m_Mesh; }
    // The renderer that draws the mesh.
    eng::MeshRenderer* DrawRenderer() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    void Add(eng::Vec3 a, eng::Vec3 b, eng::Color32 c);

    static inline eng::Ref<DebugLines> s_Instance{};

    std::vector<eng::Vec3> m_Verts;
    std::vector<eng::Color32> m_Cols;
    std::vector<uint32_t> m_Idx;
    std::vector<Timed> m_Timed;
    std::shared_ptr<eng::Mesh> m_Mesh;
    // The drawing object, at the scene root so that the lines keep world coordinates whatever
    // this object's transform.
    eng::Ref<eng::GameObject> m_Draw;
};

}  // namespace qm
