/*
 * Models the eight letters as tubes swept along pen strokes and measures them for layout.
 * DrawLetter turns control points into centre lines with Smooth and Arc, and Ink gives each line a
 * varying radius and adds it to the letter's shape. BuildSplashGlyphs then takes the extent of the
 * finished vertices, recentres the mesh and returns it with the figures needed to set it beside
 * its neighbours. A letter is known only by its index, so the switch and the name table must keep
 * the same order.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/ShapeBuilder.h"
#include "content/ui/SplashShapes.h"
#include "engine/render/Mesh.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Pi = std::numbers::pi_v<float>;
constexpr float k_XHeight = 0.48f;  // letter units
constexpr float k_CapHeight = 0.76f;
constexpr float k_Stroke = 0.062f;   // letter units, the nib's half width at its broadest
constexpr float k_Hairline = 0.42f;  // of the broadest, a stroke along the nib's edge
constexpr float k_NibAngle = 38.0f;  // degrees from level: the pen held as a scribe holds it
constexpr float k_Gap = 0.085f;      // letter units between two letters' ink
constexpr int k_TubeSides = 12;
constexpr int k_CurveSteps = 6;  // points between two control points of a stroke

using Stroke = std::vector<Vec3>;

// A smooth curve through the control points (Catmull-Rom), so that strokes bend rather than kink.
Stroke Smooth(const std::vector<eng::Vec2>& points) {
    Stroke out;
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // At either end the missing neighbour is replaced by the end point itself, so the curve
        // starts and stops exactly on the first and last control points.
        const eng::Vec2 p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
        const eng::Vec2 p3 = points[std::min(i + 2, n - 1)];
        // Stops short of t = 1, because that point is the next span's t = 0; a repeated point
        // would give the path a zero-length step.
        for (int s = 0; s < k_CurveSteps; ++s) {
            const float t = static_cast<float>(s) / k_CurveSteps;
            const float t2 = t * t, t3 = t2 * t;
            const eng::Vec2 p = 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                        (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
            out.emplace_back(p.x, p.y, 0.0f);
        }
    }
    out.emplace_back(points.back().x, points.back().y, 0.0f);
    return out;
}

// Angles run counter-clockwise from +x, and a toDeg below fromDeg runs clockwise. Both ends are
// included, so there are steps + 1 points, and steps must not be zero.
Stroke Arc(eng::Vec2 centre, eng::Vec2 radii, float fromDeg, float toDeg, int steps) {
    Stroke out;
    for (int i = 0; i <= steps; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / steps) * k_Pi / 180.0f;
        out.emplace_back(centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a), 0.0f);
    }
    return out;
}

// The broad nib: the stroke is broadest across the nib's edge and thinnest along it, and tapers a
// little at both ends where the pen lands and lifts.
void Ink(ShapeBuilder& shape, const Stroke& path, float weight = 1.0f) {
    const eng::Vec2 nib{std::cos(k_NibAngle * k_Pi / 180.0f), std::sin(k_NibAngle * k_Pi / 180.0f)};
    std::vector<float> radii(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // The direction at a point is taken between its two neighbours, which evens out the bends;
        // an end point uses itself and its one neighbour.
        const Vec3 a = path[i == 0 ? 0 : i - 1];
        const Vec3 b = path[std::min(i + 1, path.size() - 1)];
        eng::Vec2 dir{b.x - a.x, b.y - a.y};
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        // Coinciding neighbours have no direction, so the stroke counts as upright there instead
        // of dividing by zero.
        dir = len > 1e-6f ? dir / len : eng::Vec2(0.0f, 1.0f);
        // The cross product of two unit vectors, the sine of the angle between stroke and nib. An
        // upright stroke gives cos 38 = 0.79 and a radius near 0.054; a level one gives 0.62 and
        // 0.048; one along the nib gives 0 and 0.026. These are before weight and taper.
        const float across = std::abs(dir.x * nib.y - dir.y * nib.x);
        // Counts points from the nearer end, so the taper goes 0.7, 0.8, 0.9, then full from the
        // fourth point. A path of fewer than seven points never reaches full width.
        const float end = static_cast<float>(std::min(i, path.size() - 1 - i)) / 3.0f;
        const float taper = 0.7f + 0.3f * std::min(end, 1.0f);
        radii[i] = k_Stroke * weight * (k_Hairline + (1.0f - k_Hairline) * across) * taper;
    }
    shape.Tube(0, path, radii, k_TubeSides, true);
}

void Dot(ShapeBuilder& shape, Vec3 at, float radius) {
    shape.Ellipsoid(0, Placement{at, eng::Quat::Identity()}, Vec3(radius, radius, radius * 0.8f), 8, 12);
}

// Heights are measured from the baseline at y = 0 and matter, as they survive in centreY. The
// sideways origin is free, because the ink is measured and recentred afterwards. Strokes of one
// letter are separate tubes that simply run into each other.
void DrawLetter(ShapeBuilder& s, int index) {
    const float x = k_XHeight, c = k_CapHeight;
    switch (index) {
        case 0:  // T, with a bar that swells in the middle
            Ink(s, Smooth({{-0.30f, c - 0.03f}, {-0.12f, c + 0.01f}, {0.1f, c}, {0.31f, c + 0.03f}}), 1.1f);
            Ink(s, Smooth({{0.01f, c}, {0.0f, c * 0.5f}, {-0.01f, 0.06f}, {0.05f, 0.0f}}), 1.15f);
            break;
        case 1:  // a
            // The sweep of 340 degrees ends at 40, leaving a small opening at the upper right. The
            // bowl's right side, at 0.15, is covered by the stem at 0.155.
            Ink(s, Arc({-0.02f, x * 0.5f}, {0.17f, x * 0.5f}, 60.0f, 400.0f, 36));
            Ink(s, Smooth({{0.155f, x}, {0.155f, x * 0.45f}, {0.16f, 0.05f}, {0.22f, 0.0f}}));
            break;
        case 2:  // r
            Ink(s, Smooth({{-0.09f, x}, {-0.09f, x * 0.5f}, {-0.09f, 0.0f}}));
            Ink(s, Smooth({{-0.09f, x * 0.55f}, {-0.04f, x * 0.82f}, {0.03f, x * 0.98f}, {0.13f, x * 0.94f}}), 0.9f);
            break;
        case 3:  // n
            Ink(s, Smooth({{-0.15f, x}, {-0.15f, x * 0.5f}, {-0.15f, 0.0f}}));
            {
                Stroke arch = Arc({0.0f, x * 0.56f}, {0.15f, x * 0.42f}, 172.0f, 0.0f, 20);
                const Stroke leg = Smooth({{0.15f, x * 0.56f}, {0.15f, x * 0.25f}, {0.16f, 0.04f}, {0.21f, 0.0f}});
                // The arch ends on the leg's first point, so that point is skipped. Joining them
                // into one path keeps the taper away from the join.
                arch.insert(arch.end(), leg.begin() + 1, leg.end());
                Ink(s, arch);
            }
            break;
        case 4:  // w
            Ink(s, Smooth({{-0.27f, x},
                           {-0.2f, x * 0.5f},
                           {-0.14f, 0.0f},
                           {-0.06f, x * 0.4f},
                           {0.0f, x * 0.72f},
                           {0.06f, x * 0.4f},
                           {0.14f, 0.0f},
                           {0.2f, x * 0.5f},
                           {0.27f, x}}));
            break;
        case 5:  // i
            Ink(s, Smooth({{0.0f, x}, {0.0f, x * 0.5f}, {0.0f, 0.04f}, {0.05f, 0.0f}}));
            Dot(s, {0.0f, x + 0.14f, 0.0f}, 0.058f);
            break;
        case 6:  // c
            // Leaves 84 degrees open, evenly about the right-hand side.
            Ink(s, Arc({0.0f, x * 0.5f}, {0.17f, x * 0.5f}, 42.0f, 318.0f, 34));
            break;
        default:  // k
            Ink(s, Smooth({{-0.13f, c}, {-0.13f, c * 0.5f}, {-0.13f, 0.0f}}));
            Ink(s, Smooth({{0.15f, x}, {0.02f, x * 0.62f}, {-0.12f, x * 0.38f}}), 0.9f);
            Ink(s, Smooth({{-0.04f, x * 0.48f}, {0.05f, x * 0.25f}, {0.17f, 0.0f}}));
            break;
    }
}

}  // namespace

std::array<SplashGlyph, k_SplashLetters> BuildSplashGlyphs() {
    static const char* const k_Names[k_SplashLetters] = {"SplashT", "SplashA", "SplashR", "SplashN",
                                                         "SplashW", "SplashI", "SplashC", "SplashK"};
    std::array<SplashGlyph, k_SplashLetters> glyphs{};
    for (int i = 0; i < k_SplashLetters; ++i) {
        ShapeBuilder drawn;
        DrawLetter(drawn, i);
        // Inverted limits, so the first vertex replaces both. Every index must draw something, or
        // these values would reach the metrics.
        Vec3 lo(1e9f), hi(-1e9f);
        // Uses the tube vertices, not the control points, so that the stroke's thickness counts as
        // ink.
        for (const Vec3& p : drawn.Positions()) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Vec3 centre = (lo + hi) * 0.5f;
        ShapeBuilder centred;
        centred.Append(drawn, Placement{-centre, eng::Quat::Identity()});
        SplashGlyph& glyph = glyphs[static_cast<size_t>(i)];
        glyph.mesh = centred.ToMesh(k_Names[i]);
        glyph.height = hi.y - lo.y;
        glyph.centreY = centre.y;
        // Ink from -0.3 to 0.1 has its centre at -0.1, which gives left -0.2, right 0.2, pen 0.2
        // and advance 0.4 + 0.085 = 0.485.
        glyph.left = lo.x - centre.x;
        glyph.right = hi.x - centre.x;
        glyph.pen = -glyph.left;
        glyph.advance = (hi.x - lo.x) + k_Gap;
    }
    return glyphs;
}

}  // namespace qm
