#pragma once
// A line through a list of points, drawn as a ribbon that turns about its own length to face the
// camera, so a line looks equally wide from every side. Its width follows a curve over its length
// (0 at the first point, 1 at the last) times a multiplier in metres; its colour follows a gradient
// the same way. Draw it with a material on the "Line" shader.
// The ribbon mesh is rebuilt only when the points, width or colours change; facing the camera is the
// shader's work, so a moving camera costs nothing here.

#include <memory>
#include <span>
#include <vector>

#include "engine/render/Curve.h"
#include "engine/render/Renderer.h"

namespace eng {

class LineRenderer final : public Renderer {
public:
    LineRenderer();

    // Points that are not finite are dropped with a warning (the line stays drawable).
    void SetPositions(std::span<const Vec3> points);
    const std::vector<Vec3>& Positions() const { return m_Points; }
    int PositionCount() const { return static_cast<int>(m_Points.size()); }

    // In world space (the default) the points ignore the object's transform; otherwise they are in
    // its local space.
    void SetUseWorldSpace(bool world);
    bool UseWorldSpace() const { return m_WorldSpace; }

    void SetWidthCurve(Curve curve);
    const Curve& WidthCurve() const { return m_Width; }
    // Metres; negative widths count as 0.
    void SetWidthMultiplier(float metres);
    float WidthMultiplier() const { return m_WidthMultiplier; }
    // The full width at a share of the length (metres).
    float WidthAt(float t) const;

    void SetColorGradient(Gradient gradient);
    void SetColors(Color atStart, Color atEnd) { SetColorGradient(Gradient::Between(atStart, atEnd)); }
    const Gradient& ColorGradient() const { return m_Colors; }

    Bounds WorldBounds() const override;
    const Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override;

private:
    void Rebuild();

    std::vector<Vec3> m_Points;
    Curve m_Width = Curve::Constant(1.0f);
    float m_WidthMultiplier = 0.1f;  // m
    Gradient m_Colors = Gradient::Constant(Color::White());
    bool m_WorldSpace = true;
    bool m_Dirty = true;
    std::shared_ptr<Mesh> m_Mesh;
    // Scratch arrays kept between rebuilds so that a line edited every frame allocates nothing.
    std::vector<Vec3> m_Positions;
    std::vector<Vec3> m_Tangents;
    std::vector<Vec2> m_UVs;
    std::vector<Color32> m_VertexColors;
    std::vector<uint32_t> m_Indices;
};

// Four bytes from a 0..1 colour, rounded and clamped (not-a-number becomes 0).
Color32 ToColor32(Color color);

}  // namespace eng
