/*
 * Gathers coloured segments from static calls into arrays on the live instance and uploads them
 * once per late frame as a single line mesh. Cross, Circle and Shape break their figures down into
 * Line calls; Line either hands the segment to Add for the current frame or stores it with an
 * expiry time. OnLateFrame merges the stored segments into the frame arrays, fills the mesh and
 * empties the arrays, so a segment added after that step appears in the next frame.
 */
#include "game/debugging/DebugLines.h"

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"

namespace qm {
namespace {

constexpr size_t k_FrameCapacity = 8192;  // lines' vertices a frame holds before growing
constexpr size_t k_TimedCapacity = 2048;
constexpr int k_SphereSegments = 16;
constexpr int k_CapsuleSegments = 12;

}  // namespace

// Clearing a vector keeps its storage, so the frame arrays allocate again only when a frame goes
// past 8192 vertices, which is 4096 lines.
DebugLines::DebugLines() {
    m_Verts.reserve(k_FrameCapacity);
    m_Cols.reserve(k_FrameCapacity);
    m_Idx.reserve(k_FrameCapacity);
    m_Timed.reserve(k_TimedCapacity);
}

DebugLines::~DebugLines() {
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

void DebugLines::OnCreate() {
    s_Instance = this;
    m_Mesh = eng::Mesh::Create("DebugLines");
    m_Mesh->MarkDynamic();
    m_Mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    eng::GameObject& draw = eng::GameObject::Create("DebugLinesDraw");
    draw.SetLayer(Layers::DebugViz);
    draw.AddComponent<eng::MeshFilter>(m_Mesh);
    eng::MeshRenderer& renderer = draw.AddComponent<eng::MeshRenderer>();
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetForceRenderingOff(true);
    m_Draw = draw;
}

void DebugLines::OnDestroy() {
    // The instance created last takes over the static calls, so an older one going away must not
    // cut off the newer one; hence the comparison.
    if (s_Instance.Get() == this) s_Instance = nullptr;
    if (eng::GameObject* draw = m_Draw.Get()) eng::Scene::Destroy(*draw);
}

eng::MeshRenderer* DebugLines::DrawRenderer() const {
    eng::GameObject* draw = m_Draw.Get();
    return draw ? draw->GetComponent<eng::MeshRenderer>() : nullptr;
}

void DebugLines::Add(eng::Vec3 a, eng::Vec3 b, eng::Color32 c) {
    // Tested before the pair goes in, so a frame holding exactly 60000 vertices still takes one
    // more line and ends at 60002. The three arrays grow together: lines share no vertices, and
    // the fifth line gets vertices and indices 8 and 9.
    if (m_Verts.size() > static_cast<size_t>(k_MaxFrameVertices)) return;
    m_Idx.push_back(static_cast<uint32_t>(m_Verts.size()));
    m_Verts.push_back(a);
    m_Idx.push_back(static_cast<uint32_t>(m_Verts.size()));
    m_Verts.push_back(b);
    m_Cols.push_back(c);
    m_Cols.push_back(c);
}

void DebugLines::Line(eng::Vec3 a, eng::Vec3 b, eng::Color c, float duration) {
    DebugLines* self = s_Instance.Get();
    if (!self) return;
    const eng::Color32 bytes = eng::ToColor32(c);
    // A duration that is no number gets the current frame only: stored, it would never expire and
    // would hold one of the timed lines' places for the rest of the scene.
    if (!(duration > 0.0f)) {
        self->Add(a, b, bytes);
        return;
    }
    if (self->m_Timed.size() >= static_cast<size_t>(k_MaxTimed)) return;
    // Added at time 10 with a duration of 2, the line gets until = 12; OnLateFrame still draws it
    // at 12 and drops it at the first later time.
    self->m_Timed.push_back({a, b, bytes, eng::Time::Now() + static_cast<double>(duration)});
}

void DebugLines::Cross(eng::Vec3 p, float size, eng::Color c, float duration) {
    if (!s_Instance) return;
    for (const eng::Vec3& axis : {eng::k_Right, eng::k_Up, eng::k_Forward}) {
        Line(p - axis * size, p + axis * size, c, duration);
    }
}

// A true circle needs axisA and axisB to be perpendicular unit vectors. With 4 segments the
// corners after the first lie at 90, 180, 270 and 360 degrees, the last closing the polygon up to
// rounding.
void DebugLines::Circle(eng::Vec3 center, eng::Vec3 axisA, eng::Vec3 axisB, float radius, eng::Color c, int segments) {
    if (!s_Instance || segments <= 0) return;
    eng::Vec3 previous = center + axisA * radius;
    for (int k = 1; k <= segments; ++k) {
        const float angle = 2.0f * eng::k_Pi * static_cast<float>(k) / static_cast<float>(segments);
        const eng::Vec3 corner = center + (axisA * std::cos(angle) + axisB * std::sin(angle)) * radius;
        Line(previous, corner, c);
        previous = corner;
    }
}

void DebugLines::Shape(const WorldShape& s, eng::Color c) {
    if (!s_Instance) return;
    const eng::Vec3 right = s.rotation * eng::k_Right;
    const eng::Vec3 up = s.rotation * eng::k_Up;
    const eng::Vec3 forward = s.rotation * eng::k_Forward;
    switch (s.kind) {
        case ShapeKind::Sphere:
            Circle(s.center, right, up, s.radius, c, k_SphereSegments);
            Circle(s.center, up, forward, s.radius, c, k_SphereSegments);
            Circle(s.center, right, forward, s.radius, c, k_SphereSegments);
            return;
        case ShapeKind::Capsule:
            // Right and forward are taken as the directions across the capsule, so the side lines
            // fit when s.a to s.b runs along the rotated up.
            for (const eng::Vec3& end : {s.a, s.b}) {
                Circle(end, right, forward, s.radius, c, k_CapsuleSegments);
                Circle(end, right, up, s.radius, c, k_CapsuleSegments);
            }
            for (const eng::Vec3& side : {right, forward}) {
                Line(s.a + side * s.radius, s.b + side * s.radius, c);
                Line(s.a - side * s.radius, s.b - side * s.radius, c);
            }
            return;
        default: {
            // Any kind other than sphere and capsule is drawn as a box. The four sign pairs (i, j)
            // give one edge parallel to each axis, 4 x 3 = 12 edges.
            const eng::Vec3 h = s.halfExtents;
            for (float i : {-1.0f, 1.0f}) {
                for (float j : {-1.0f, 1.0f}) {
                    const eng::Vec3 alongR = s.center + up * (i * h.y) + forward * (j * h.z);
                    Line(alongR - right * h.x, alongR + right * h.x, c);
                    const eng::Vec3 alongU = s.center + right * (i * h.x) + forward * (j * h.z);
                    Line(alongU - up * h.y, alongU + up * h.y, c);
                    const eng::Vec3 alongF = s.center + right * (i * h.x) + up * (j * h.y);
                    Line(alongF - forward * h.z, alongF + forward * h.z, c);
                }
            }
            return;
        }
    }
}

void DebugLines::OnLateFrame() {
    const double now = eng::Time::Now();
    // Newest first, so that when the frame fills up it is the oldest lines that go undrawn.
    for (size_t i = m_Timed.size(); i-- > 0;) {
        const Timed& line = m_Timed[i];
        if (line.until >= now) Add(line.a, line.b, line.c);
    }
    std::erase_if(m_Timed, [now](const Timed& line) { return line.until < now; });

    m_Mesh->Clear();
    eng::MeshRenderer* renderer = DrawRenderer();
    const bool draw = !m_Verts.empty() && material && renderer;
    if (draw) {
        m_Mesh->SetVertices(m_Verts);
        m_Mesh->SetColors(m_Cols);
        m_Mesh->SetIndices(m_Idx, eng::MeshTopology::Lines);
        m_Mesh->RecalculateBounds();
        // Bounds of a kilometre cube about the origin: the lines are never culled.
        m_Mesh->SetBounds({eng::Vec3(0.0f), eng::Vec3(k_WorldBoundsSize * 0.5f)});
        renderer->SetMaterial(material);
        // The vertices are world coordinates, so a moved, turned or scaled drawing object would
        // displace the lines.
        renderer->GetTransform().SetPositionAndRotation(eng::Vec3(0.0f), eng::Quat::Identity());
        renderer->GetTransform().SetLocalScale(eng::k_One3);
    }
    if (renderer) renderer->SetForceRenderingOff(!draw);
    // Emptied whether or not anything was drawn; without a material the lines would otherwise pile
    // up to the cap.
    m_Verts.clear();
    m_Cols.clear();
    m_Idx.clear();
}

}  // namespace qm
