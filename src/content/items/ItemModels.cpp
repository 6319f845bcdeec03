#include "content/items/ItemModels.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/Paint.h"
#include "game/config/ShieldDefinition.h"
#include "game/config/SwordDefinition.h"
#include "game/weapons/BladeShape.h"
#include "game/weapons/ShieldMesh.h"

namespace qm {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr int k_BladeRows = 28;     // rows along a sword's blade
constexpr int k_BladeColumns = 10;  // columns across it, edge to edge
constexpr int k_HaftSides = 10;     // sectors of hafts and grips

// Turns a lathe's or cylinder's +y onto the item's +z (arrows and bolts point that way).
const eng::Quat k_AlongZ = eng::Euler(90.0f, 0.0f, 0.0f);
// Turns a slab's outline plane (x, z) onto the item's (x, y), its thickness running toward -z.
const eng::Quat k_FlatInXY = eng::Euler(-90.0f, 0.0f, 0.0f);

Placement At(Vec3 p, const eng::Quat& r = eng::Quat::Identity()) { return {p, r}; }

// A flat piece in the item's xy plane, `thickness` through z and centred on z = 0.
void FlatPiece(ShapeBuilder& b, Paint paint, std::span<const Vec2> outline, float thickness, float z = 0.0f) {
    std::vector<Vec2> mapped;
    for (const Vec2& p : outline) mapped.emplace_back(p.x, p.y);
    b.Slab(Sub(paint), At(Vec3(0.0f, 0.0f, z + thickness * 0.5f), k_FlatInXY), mapped, thickness);
}

void Haft(ShapeBuilder& b, Paint paint, float y0, float y1, float r0, float r1) {
    b.Cylinder(Sub(paint), At(Vec3(0.0f, y0, 0.0f)), r0, r1, y1 - y0, k_HaftSides);
}

// A leather wrap with a few raised turns of cord.
void Wrap(ShapeBuilder& b, float y0, float y1, float radius) {
    Haft(b, Paint::Leather, y0, y1, radius, radius);
    const int turns = std::max(2, static_cast<int>((y1 - y0) / 0.03f));
    for (int i = 0; i <= turns; ++i) {
        const float y = y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(turns);
        const LatheKey ring[] = {{radius, y - 0.003f}, {radius + 0.0025f, y}, {radius, y + 0.003f}};
        b.Lathe(Sub(Paint::Leather), At(Vec3(0.0f)), ring, k_HaftSides, false);
    }
}

// The blade as a surface over a grid of rows along it and columns across it, front and back,
// with its thickness from the blade outline.
void Blade(ShapeBuilder& b, const SwordDefinition& d) {
    const float y0 = d.bladeStartY, y1 = BladeShape::PointY(d);
    b.SetTile(0.25f);
    for (float side : {1.0f, -1.0f}) {
        std::vector<uint32_t> grid;
        for (int i = 0; i <= k_BladeRows; ++i) {
            const float y = y0 + (y1 - y0) * static_cast<float>(i) / k_BladeRows;
            const float halfWidth = 0.5f * BladeShape::Width(d, y);
            for (int j = 0; j <= k_BladeColumns; ++j) {
                const float u = -1.0f + 2.0f * static_cast<float>(j) / k_BladeColumns;
                const float z = side * BladeShape::HalfThickness(d, u, y);
                // The slope across the blade gives the normal its lean toward the edge.
                const float du = 0.02f;
                const float dz = side * (BladeShape::HalfThickness(d, std::min(u + du, 1.0f), y) -
                                         BladeShape::HalfThickness(d, std::max(u - du, -1.0f), y));
                const float dx = std::max(halfWidth * (std::min(u + du, 1.0f) - std::max(u - du, -1.0f)), 1e-5f);
                const Vec3 normal = eng::Normalized(Vec3(-dz / dx, 0.0f, side));
                grid.push_back(b.Add(Vec3(u * halfWidth + d.bladeOffset.x, y, z + d.bladeOffset.y), normal,
                                     Vec2(u * 0.1f + 0.5f, y / 0.25f)));
            }
        }
        const uint32_t stride = k_BladeColumns + 1;
        for (int i = 0; i < k_BladeRows; ++i) {
            for (int j = 0; j < k_BladeColumns; ++j) {
                const uint32_t a = grid[static_cast<size_t>(i) * stride + static_cast<size_t>(j)];
                const uint32_t c = a + stride;
                const Vec3 out(0.0f, 0.0f, side);
                b.Tri(Sub(Paint::Steel), a, a + 1, c + 1, out);
                b.Tri(Sub(Paint::Steel), a, c + 1, c, out);
            }
        }
    }
    // The edges: thin strips joining front and back along each side.
    for (float edge : {-1.0f, 1.0f}) {
        for (int i = 0; i < k_BladeRows; ++i) {
            const float ya = y0 + (y1 - y0) * static_cast<float>(i) / k_BladeRows;
            const float yb = y0 + (y1 - y0) * static_cast<float>(i + 1) / k_BladeRows;
            const float xa = edge * 0.5f * BladeShape::Width(d, ya), xb = edge * 0.5f * BladeShape::Width(d, yb);
            const float ta = BladeShape::HalfThickness(d, edge, ya), tb = BladeShape::HalfThickness(d, edge, yb);
            const Vec3 off(d.bladeOffset.x, 0.0f, d.bladeOffset.y);
            b.Quad(Sub(Paint::Steel), Vec3(xa, ya, -ta) + off, Vec3(xa, ya, ta) + off, Vec3(xb, yb, tb) + off,
                   Vec3(xb, yb, -tb) + off, Vec3(edge, 0.0f, 0.0f));
        }
    }
    // The shoulder where the blade leaves the guard.
    const float t = BladeShape::HalfThickness(d, 0.0f, y0);
    b.Box(Sub(Paint::Steel), At(Vec3(d.bladeOffset.x, y0 + 0.002f, d.bladeOffset.y)),
          Vec3(d.bladeWidth, 0.004f, 2.0f * t));
}

void Arrowhead(ShapeBuilder& b, float length, float radius, int sides) {
    b.Cylinder(Sub(Paint::Steel), At(Vec3(0.0f, 0.0f, -length), k_AlongZ), radius, 0.0f, length, sides);
}

// Vanes around a shaft along z, between z0 and z1 (negative, toward the tail).
void Vanes(ShapeBuilder& b, Paint paint, int count, float z0, float z1, float height, float shaftRadius) {
    for (int i = 0; i < count; ++i) {
        const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        const eng::Quat turn = eng::AngleAxis(angle, eng::k_Forward);
        const float mid = (z0 + z1) * 0.5f;
        b.Box(Sub(paint), At(turn * Vec3(0.0f, shaftRadius + height * 0.5f, mid), turn),
              Vec3(0.0012f, height, std::fabs(z1 - z0)));
    }
}

}  // namespace

ShapeBuilder LongswordModel(const SwordDefinition& d) {
    ShapeBuilder b = PaintedBuilder();
    Blade(b, d);
    b.SetTile(0.2f);
    // Cross guard with rounded quillon ends, the grip and a wheel pommel.
    const float guardY = d.guardY - 0.012f;
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, guardY, 0.0f)), Vec3(d.guardWidth - 0.03f, 0.024f, 0.026f));
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, guardY + 0.004f, 0.0f)), Vec3(0.05f, 0.034f, 0.034f));
    for (float s : {-1.0f, 1.0f}) {
        b.Ellipsoid(Sub(Paint::Iron), At(Vec3(s * (d.guardWidth * 0.5f - 0.015f), guardY, 0.0f)),
                    Vec3(0.016f, 0.017f, 0.017f), 6, 10);
    }
    Wrap(b, d.pommelY + 0.02f, guardY - 0.012f, d.gripRadius);
    b.Ellipsoid(Sub(Paint::Iron), At(Vec3(0.0f, d.pommelY, 0.0f)), Vec3(0.03f, 0.028f, 0.02f), 8, 14);
    return b;
}

ShapeBuilder LongswordModel() { return LongswordModel(SwordDefinition{}); }

ShapeBuilder AxeModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.6f);
    Haft(b, Paint::Timber, -0.34f, 0.5f, 0.018f, 0.016f);
    Wrap(b, -0.3f, -0.1f, 0.0195f);
    b.SetTile(0.2f);
    // The bearded head: a thin blade spreading to a curved edge along +x, and a thick eye.
    const std::array<Vec2, 11> head = {Vec2(0.02f, 0.385f), Vec2(0.07f, 0.37f),  Vec2(0.12f, 0.31f),
                                       Vec2(0.155f, 0.30f), Vec2(0.175f, 0.36f), Vec2(0.182f, 0.43f),
                                       Vec2(0.172f, 0.5f),  Vec2(0.15f, 0.545f), Vec2(0.11f, 0.52f),
                                       Vec2(0.06f, 0.485f), Vec2(0.02f, 0.48f)};
    FlatPiece(b, Paint::Steel, head, 0.011f);
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, 0.435f, 0.0f)), Vec3(0.055f, 0.1f, 0.036f));
    b.Box(Sub(Paint::Iron), At(Vec3(-0.045f, 0.435f, 0.0f)), Vec3(0.04f, 0.05f, 0.026f));
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, 0.49f, 0.0f)), 0.02f, 0.017f, 0.02f, k_HaftSides);
    return b;
}

ShapeBuilder MaceModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.6f);
    Haft(b, Paint::Timber, -0.28f, 0.36f, 0.017f, 0.016f);
    Wrap(b, -0.26f, -0.04f, 0.0185f);
    b.Ellipsoid(Sub(Paint::Iron), At(Vec3(0.0f, -0.29f, 0.0f)), Vec3(0.024f, 0.018f, 0.024f), 6, 10);
    b.SetTile(0.2f);
    // An iron head of six flanges around a core, with a knob on top.
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, 0.32f, 0.0f)), 0.026f, 0.03f, 0.14f, 12);
    for (int i = 0; i < 6; ++i) {
        const eng::Quat turn = eng::Euler(0.0f, 60.0f * static_cast<float>(i), 0.0f);
        const std::array<Vec2, 5> flange = {Vec2(0.0f, 0.32f), Vec2(0.045f, 0.36f), Vec2(0.058f, 0.4f),
                                            Vec2(0.045f, 0.45f), Vec2(0.0f, 0.47f)};
        std::vector<Vec2> mapped(flange.begin(), flange.end());
        b.Slab(Sub(Paint::Steel), {turn * Vec3(0.0f, 0.0f, 0.005f), turn * k_FlatInXY}, mapped, 0.01f);
    }
    b.Ellipsoid(Sub(Paint::Iron), At(Vec3(0.0f, 0.47f, 0.0f)), Vec3(0.022f, 0.02f, 0.022f), 6, 10);
    return b;
}

ShapeBuilder SpearModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.8f);
    Haft(b, Paint::Timber, -0.95f, 1.0f, 0.017f, 0.015f);
    Wrap(b, -0.15f, 0.1f, 0.018f);
    b.SetTile(0.2f);
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, -0.98f, 0.0f)), 0.012f, 0.018f, 0.05f, k_HaftSides);
    // A leaf-shaped head on a socket.
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, 0.98f, 0.0f)), 0.018f, 0.012f, 0.1f, k_HaftSides);
    const std::array<Vec2, 7> leaf = {Vec2(0.0f, 1.07f),   Vec2(0.028f, 1.12f),  Vec2(0.032f, 1.17f),
                                      Vec2(0.0f, 1.36f),   Vec2(-0.032f, 1.17f), Vec2(-0.028f, 1.12f),
                                      Vec2(-0.006f, 1.07f)};
    FlatPiece(b, Paint::Steel, leaf, 0.008f);
    b.Box(Sub(Paint::Steel), At(Vec3(0.0f, 1.2f, 0.0f)), Vec3(0.008f, 0.25f, 0.014f));
    return b;
}

ShapeBuilder BowModel() {
    ShapeBuilder b = PaintedBuilder();
    constexpr float k_Half = 0.72f;   // m from the grip to each tip
    constexpr float k_Brace = 0.18f;  // m from the grip back to the string
    b.SetTile(0.5f);
    // Each limb curves back toward the string, thinning to its tip.
    for (float s : {-1.0f, 1.0f}) {
        std::vector<Vec3> path;
        std::vector<float> radii;
        for (int i = 0; i <= 12; ++i) {
            const float t = static_cast<float>(i) / 12.0f;
            const float y = s * (0.05f + (k_Half - 0.05f) * t);
            path.emplace_back(0.0f, y, -k_Brace * t * t * 0.92f);
            radii.push_back(0.017f - 0.009f * t);
        }
        b.Tube(Sub(Paint::DarkTimber), path, radii, 8);
        b.Ellipsoid(Sub(Paint::Leather), At(path.back()), Vec3(0.01f, 0.02f, 0.01f), 5, 8);
    }
    b.Cylinder(Sub(Paint::DarkTimber), At(Vec3(0.0f, -0.06f, 0.0f)), 0.018f, 0.018f, 0.12f, k_HaftSides);
    Wrap(b, -0.055f, 0.055f, 0.0205f);
    // The string is two segments of its own, stretched to wherever it is drawn.
    return b;
}

ShapeBuilder CrossbowModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.5f);
    // The stock along +z above the hand, dropping to a butt at the back.
    b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, 0.035f, -0.02f)), Vec3(0.05f, 0.055f, 0.62f));
    b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, -0.01f, -0.42f), eng::Euler(-14.0f, 0.0f, 0.0f)),
          Vec3(0.045f, 0.1f, 0.26f));
    b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, -0.03f, 0.02f)), Vec3(0.035f, 0.09f, 0.06f));
    // The prod across the front, its arms swept forward and back toward the string.
    b.SetTile(0.3f);
    std::vector<Vec3> prod;
    std::vector<float> radii;
    for (int i = 0; i <= 14; ++i) {
        const float t = -1.0f + 2.0f * static_cast<float>(i) / 14.0f;
        prod.emplace_back(t * 0.32f, 0.05f, 0.27f - 0.07f * t * t);
        radii.push_back(0.013f - 0.005f * std::fabs(t));
    }
    b.Tube(Sub(Paint::Steel), prod, radii, 8);
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, 0.05f, 0.265f)), Vec3(0.07f, 0.05f, 0.05f));
    // A stirrup in front of the prod for the foot when spanning.
    std::vector<Vec3> stirrup;
    std::vector<float> stirrupRadii;
    for (int i = 0; i <= 12; ++i) {
        const float th = std::numbers::pi_v<float> * static_cast<float>(i) / 12.0f;
        stirrup.emplace_back(std::cos(th) * 0.05f, 0.05f, 0.29f + std::sin(th) * 0.09f);
        stirrupRadii.push_back(0.006f);
    }
    b.Tube(Sub(Paint::Iron), stirrup, stirrupRadii, 6);
    // The latch nut and the trigger; the string is two segments of its own, stretched from the
    // prod's tips to wherever it is pulled.
    b.Cylinder(Sub(Paint::Iron), At(Vec3(-0.028f, 0.062f, -0.058f), eng::Euler(0.0f, 0.0f, -90.0f)), 0.012f, 0.012f,
               0.056f, 10);
    const std::array<Vec3, 3> trigger = {Vec3(0.0f, 0.01f, -0.1f), Vec3(0.0f, -0.04f, -0.11f),
                                         Vec3(0.0f, -0.1f, -0.14f)};
    const std::array<float, 3> triggerRadii = {0.005f, 0.005f, 0.004f};
    b.Tube(Sub(Paint::Iron), trigger, triggerRadii, 6);
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, 0.064f, 0.12f)), Vec3(0.012f, 0.004f, 0.24f));
    return b;
}

ShapeBuilder ArrowModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.5f);
    b.Cylinder(Sub(Paint::Timber), At(Vec3(0.0f, 0.0f, -k_ArrowLength), k_AlongZ), 0.0042f, 0.0045f,
               k_ArrowLength - 0.03f, 6);
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, 0.0f, -0.05f), k_AlongZ), 0.005f, 0.0055f, 0.022f, 6);
    Arrowhead(b, 0.03f, 0.0075f, 4);
    Vanes(b, Paint::Parchment, 3, -k_ArrowLength + 0.03f, -k_ArrowLength + 0.14f, 0.012f, 0.004f);
    b.Cylinder(Sub(Paint::DarkTimber), At(Vec3(0.0f, 0.0f, -k_ArrowLength - 0.006f), k_AlongZ), 0.005f, 0.0045f, 0.012f,
               6);
    return b;
}

ShapeBuilder BoltModel() {
    ShapeBuilder b = PaintedBuilder();
    b.SetTile(0.4f);
    b.Cylinder(Sub(Paint::DarkTimber), At(Vec3(0.0f, 0.0f, -k_BoltLength), k_AlongZ), 0.0055f, 0.0065f,
               k_BoltLength - 0.03f, 8);
    b.Cylinder(Sub(Paint::Iron), At(Vec3(0.0f, 0.0f, -0.035f), k_AlongZ), 0.0075f, 0.0075f, 0.012f, 8);
    Arrowhead(b, 0.03f, 0.0085f, 4);
    Vanes(b, Paint::Leather, 2, -k_BoltLength + 0.01f, -k_BoltLength + 0.08f, 0.011f, 0.006f);
    return b;
}

std::shared_ptr<eng::Mesh> ShieldModel(const ShieldDefinition& d) { return ShieldMesh::Visual(d); }

}  // namespace qm
