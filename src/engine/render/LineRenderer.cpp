/*
 * Turns a list of points into a ribbon mesh with two vertices per point. The setters for points,
 * width and colours store their value and mark the mesh dirty; DrawMesh then calls Rebuild before
 * handing it out. Both vertices of a pair sit on the point itself: the normal slot carries the
 * line's direction and the second UV value the signed half width, from which the shader does the
 * widening.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {

Color32 ToColor32(Color color) {
    // 0.5 gives 127.5, which rounds to 128. Infinity becomes 0 as well, not 255.
    const auto byte = [](float v) {
        if (!IsFinite(v)) return uint8_t{0};
        return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
    };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

LineRenderer::LineRenderer() : m_Mesh(Mesh::Create("Line")) {
    m_Mesh->MarkDynamic();
    // With two vertices per point, 16-bit indices would reach only 32768 points.
    m_Mesh->SetIndexFormat(IndexFormat::UInt32);
    SetCastShadows(false);
    SetReceiveShadows(false);
}

void LineRenderer::SetPositions(std::span<const Vec3> points) {
    m_Points.clear();
    int dropped = 0;
    for (const Vec3& p : points) {
        if (IsFinite(p.x) && IsFinite(p.y) && IsFinite(p.z)) {
            m_Points.push_back(p);
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) LogWarning("A line dropped {} points that were not finite", dropped);
    m_Dirty = true;
}

// The mesh holds the points as given and only DrawMatrix changes, so no rebuild is needed.
void LineRenderer::SetUseWorldSpace(bool world) { m_WorldSpace = world; }

void LineRenderer::SetWidthCurve(Curve curve) {
    m_Width = std::move(curve);
    m_Dirty = true;
}

void LineRenderer::SetWidthMultiplier(float metres) {
    m_WidthMultiplier = IsFinite(metres) ? std::max(metres, 0.0f) : 0.0f;
    m_Dirty = true;
}

float LineRenderer::WidthAt(float t) const { return std::max(m_Width.Evaluate(t), 0.0f) * m_WidthMultiplier; }

void LineRenderer::SetColorGradient(Gradient gradient) {
    m_Colors = std::move(gradient);
    m_Dirty = true;
}

Mat4 LineRenderer::DrawMatrix() const { return m_WorldSpace ? Mat4(1.0f) : GetTransform().LocalToWorld(); }

Bounds LineRenderer::WorldBounds() const {
    if (m_Points.empty()) return {GetTransform().Position(), Vec3(0.0f)};
    Bounds box{m_Points.front(), Vec3(0.0f)};
    for (const Vec3& p : m_Points) box.Encapsulate(p);
    // The ribbon can turn any way, so half the greatest width is added on every axis: a curve peak
    // of 2 times 0.1 m adds 0.1 m.
    box.extents += Vec3(std::max(m_Width.MaxValue(), 0.0f) * m_WidthMultiplier * 0.5f);
    return m_WorldSpace ? box : box.Transformed(DrawMatrix());
}

const Mesh* LineRenderer::DrawMesh() {
    if (m_Dirty) Rebuild();
    return m_Points.size() >= 2 ? m_Mesh.get() : nullptr;
}

void LineRenderer::Rebuild() {
    m_Dirty = false;
    m_Mesh->Clear();
    const size_t n = m_Points.size();
    // The mesh is left empty and no longer dirty, so a line too short to draw is not rebuilt on
    // each call.
    if (n < 2) return;

    // Distance along the line at each point, so width and colour follow length rather than the
    // number of points.
    float total = 0.0f;
    for (size_t i = 1; i < n; ++i) total += Length(m_Points[i] - m_Points[i - 1]);

    m_Positions.clear();
    m_Tangents.clear();
    m_UVs.clear();
    m_VertexColors.clear();
    m_Indices.clear();
    float along = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += Length(m_Points[i] - m_Points[i - 1]);
        // Points at 0, 1 and 4 m along get t = 0, 0.25 and 1. When all points coincide the total
        // is 0, and the share of the index avoids dividing by it.
        const float t = total > 0.0f ? along / total : static_cast<float>(i) / static_cast<float>(n - 1);
        // The direction through a corner is the average of its two segments.
        const Vec3 before = i > 0 ? m_Points[i] - m_Points[i - 1] : Vec3(0.0f);
        const Vec3 after = i + 1 < n ? m_Points[i + 1] - m_Points[i] : Vec3(0.0f);
        // At either end the missing segment is zero, so the tangent is the one segment there is.
        // The sum is not normalised, so the longer segment pulls a corner's direction its way.
        Vec3 tangent = before + after;
        // A line that doubles back on itself: follow the way out of the point.
        if (Dot(tangent, tangent) < 1e-12f) tangent = Dot(after, after) > 0.0f ? after : before;
        const float half = WidthAt(t) * 0.5f;
        const Color32 color = ToColor32(m_Colors.Evaluate(t));
        for (int side = 0; side < 2; ++side) {
            m_Positions.push_back(m_Points[i]);
            m_Tangents.push_back(tangent);
            // The shader pushes each vertex out sideways by its signed half width.
            m_UVs.push_back({t, side == 0 ? -half : half});
            m_VertexColors.push_back(color);
        }
        if (i + 1 < n) {
            // The next point's pair, base + 2 and base + 3, is added on the following pass. For i
            // = 1 the triangles are 2, 3, 4 and 3, 5, 4.
            const auto base = static_cast<uint32_t>(i * 2);
            // Wound so that the side the shader turns towards the camera is the front.
            const uint32_t quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
            m_Indices.insert(m_Indices.end(), std::begin(quad), std::end(quad));
        }
    }
    m_Mesh->SetVertices(m_Positions);
    m_Mesh->SetNormals(m_Tangents);
    m_Mesh->SetUVs(m_UVs);
    m_Mesh->SetColors(m_VertexColors);
    m_Mesh->SetTriangles(m_Indices);
    m_Mesh->RecalculateBounds();
}

}  // namespace eng
