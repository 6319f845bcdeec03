#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/ui/SplashShapes.h"
#include "engine/math/Random.h"
#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Pi = std::numbers::pi_v<float>;
constexpr float k_TailRoot = -0.24f;  // fish units, where the body narrows into the tail
constexpr float k_Nose = 0.5f;
constexpr float k_TailTip = -0.53f;
constexpr float k_Depth = 0.16f;   // fish units, half the body's height at its deepest
constexpr float k_Width = 0.085f;  // half its thickness
constexpr float k_FinThickness = 0.008f;
constexpr int k_Rings = 40;
constexpr int k_Around = 24;

// Back darker than the belly, a warm gold between.
constexpr eng::Color k_Back{0.72f, 0.38f, 0.16f, 1.0f};
constexpr eng::Color k_Flank{0.98f, 0.76f, 0.40f, 1.0f};
constexpr eng::Color k_Belly{1.0f, 0.93f, 0.78f, 1.0f};
constexpr eng::Color k_Fin{0.95f, 0.55f, 0.24f, 1.0f};
constexpr eng::Color k_Eye{0.05f, 0.04f, 0.04f, 1.0f};
constexpr eng::Color k_EyeRing{1.0f, 0.96f, 0.86f, 1.0f};

eng::Color32 Pack(eng::Color c) {
    const auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

struct FishBuilder {
    std::vector<Vec3> positions;
    std::vector<eng::Color32> colors;
    std::vector<uint32_t> triangles;

    uint32_t Add(Vec3 p, eng::Color c) {
        positions.push_back(p);
        colors.push_back(Pack(c));
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); }
};

// Half the body's height at fish x: a blunt head, the deepest point a third of the way back, a
// slim waist where the tail begins.
float Depth(float x) {
    const float s = std::clamp((x - k_TailRoot) / (k_Nose - k_TailRoot), 0.0f, 1.0f);
    return k_Depth * std::pow(std::sin(k_Pi * std::pow(s, 0.62f)), 0.75f) + 0.025f * (1.0f - s);
}

void Body(FishBuilder& fish) {
    const uint32_t first = static_cast<uint32_t>(fish.positions.size());
    const Vec3 eye{0.33f, 0.045f, 0.0f};
    for (int i = 0; i <= k_Rings; ++i) {
        const float s = static_cast<float>(i) / k_Rings;
        const float x = k_TailRoot + (k_Nose - k_TailRoot) * s;
        const float h = Depth(x);
        const float w = h * (k_Width / k_Depth);
        for (int j = 0; j < k_Around; ++j) {
            const float a = 2.0f * k_Pi * static_cast<float>(j) / k_Around;
            const float cy = std::cos(a), cz = std::sin(a);
            // A fuller belly than back: the lower half swells a little.
            const float y = h * cy * (cy < 0.0f ? 1.08f : 1.0f) - 0.012f;
            const Vec3 p{x, y, w * cz};
            const float up = 0.5f + 0.5f * cy;
            eng::Color c = up > 0.55f ? Mix(k_Flank, k_Back, (up - 0.55f) / 0.45f) : Mix(k_Belly, k_Flank, up / 0.55f);
            // The eye: a dark pupil in a pale ring, on both sides.
            const float e = std::hypot(p.x - eye.x, p.y - eye.y);
            if (std::abs(cz) > 0.45f) {
                if (e < 0.028f)
                    c = k_Eye;
                else if (e < 0.042f)
                    c = k_EyeRing;
            }
            // Faint scale bands along the flank.
            c = Mix(c, k_Back, 0.08f * (0.5f + 0.5f * std::sin(x * 70.0f + y * 40.0f)) * (1.0f - s));
            fish.Add(p, c);
        }
    }
    for (int i = 0; i < k_Rings; ++i) {
        for (int j = 0; j < k_Around; ++j) {
            const uint32_t a = first + static_cast<uint32_t>(i * k_Around + j);
            const uint32_t b = first + static_cast<uint32_t>(i * k_Around + (j + 1) % k_Around);
            const uint32_t c = a + k_Around, d = b + k_Around;
            fish.Tri(a, c, b);
            fish.Tri(b, c, d);
        }
    }
    // Close the nose and the waist.
    const uint32_t nose = fish.Add({k_Nose + 0.004f, -0.01f, 0.0f}, k_Flank);
    const uint32_t waist = fish.Add({k_TailRoot - 0.004f, -0.012f, 0.0f}, k_Flank);
    for (int j = 0; j < k_Around; ++j) {
        const uint32_t a = first + static_cast<uint32_t>(k_Rings * k_Around + j);
        const uint32_t b = first + static_cast<uint32_t>(k_Rings * k_Around + (j + 1) % k_Around);
        fish.Tri(a, b, nose);
        const uint32_t c = first + static_cast<uint32_t>(j), d = first + static_cast<uint32_t>((j + 1) % k_Around);
        fish.Tri(d, c, waist);
    }
}

// A thin fin: an outline in the xy plane (in order), given a little thickness about z = 0 and
// shaded from its root colour to a lighter edge.
void Fin(FishBuilder& fish, const std::vector<eng::Vec2>& outline, eng::Vec2 root, float z = 0.0f) {
    for (const float side : {-1.0f, 1.0f}) {
        const uint32_t centre = fish.Add({root.x, root.y, z + side * k_FinThickness}, k_Fin);
        const uint32_t start = static_cast<uint32_t>(fish.positions.size());
        for (const eng::Vec2& p : outline) {
            const float reach = std::hypot(p.x - root.x, p.y - root.y);
            fish.Add({p.x, p.y, z + side * k_FinThickness * 0.3f}, Mix(k_Fin, k_Belly, std::min(reach * 3.0f, 0.7f)));
        }
        for (size_t i = 0; i + 1 < outline.size(); ++i) {
            const uint32_t a = start + static_cast<uint32_t>(i), b = a + 1;
            if (side > 0.0f)
                fish.Tri(centre, a, b);
            else
                fish.Tri(centre, b, a);
        }
    }
}

std::vector<eng::Vec2> Lobe(eng::Vec2 from, eng::Vec2 tip, eng::Vec2 back, int steps) {
    std::vector<eng::Vec2> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // A curved edge from root to tip, then a straight fork back toward the middle.
        const eng::Vec2 mid = (from + tip) * 0.5f + eng::Vec2(-0.02f, (tip.y - from.y) * 0.15f);
        const eng::Vec2 p = (1 - t) * (1 - t) * from + 2 * (1 - t) * t * mid + t * t * tip;
        out.push_back(p);
    }
    out.push_back(back);
    return out;
}

}  // namespace

std::shared_ptr<eng::Mesh> BuildSplashFish() {
    FishBuilder fish;
    Body(fish);
    // The forked tail: two lobes that meet in a notch.
    const eng::Vec2 waist{k_TailRoot + 0.02f, -0.01f};
    Fin(fish, Lobe({k_TailRoot + 0.02f, 0.03f}, {k_TailTip, 0.2f}, {k_TailTip + 0.1f, -0.005f}, 10), waist);
    Fin(fish, Lobe({k_TailRoot + 0.02f, -0.05f}, {k_TailTip + 0.02f, -0.2f}, {k_TailTip + 0.1f, -0.015f}, 10), waist);
    // The dorsal fin, swept back, and a smaller one underneath.
    Fin(fish, {{0.2f, 0.17f}, {0.12f, 0.26f}, {0.02f, 0.3f}, {-0.06f, 0.25f}, {-0.1f, 0.14f}}, {0.05f, 0.13f});
    Fin(fish, {{-0.02f, -0.14f}, {-0.07f, -0.21f}, {-0.14f, -0.2f}, {-0.15f, -0.1f}}, {-0.08f, -0.1f});
    // A pectoral fin on each side, just behind the gill.
    for (const float side : {-1.0f, 1.0f}) {
        Fin(fish, {{0.2f, -0.04f}, {0.13f, -0.1f}, {0.07f, -0.12f}, {0.1f, -0.06f}}, {0.19f, -0.03f}, side * 0.082f);
    }
    auto mesh = eng::Mesh::Create("SplashFish");
    mesh->SetVertices(fish.positions);
    mesh->SetColors(fish.colors);
    mesh->SetTriangles(fish.triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<eng::Mesh> BuildSplashMotes(int count, Vec3 spread) {
    eng::Random random(2718);
    std::vector<Vec3> positions, normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> triangles;
    const eng::Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < count; ++i) {
        const Vec3 centre{random.Range(-spread.x, spread.x), random.Range(-spread.y, spread.y),
                          random.Range(-spread.z, spread.z)};
        const Vec3 seed{random.Next01(), random.Next01(), random.Next01()};
        const uint32_t first = static_cast<uint32_t>(positions.size());
        for (const eng::Vec2& corner : corners) {
            positions.push_back(centre);
            normals.push_back(seed);
            uvs.push_back(corner);
        }
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    auto mesh = eng::Mesh::Create("SplashMotes");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    // The motes drift and turn in the shader; the box must hold them wherever they go.
    mesh->RecalculateBounds();
    eng::Bounds bounds = mesh->GetBounds();
    bounds.extents += Vec3(1.6f);
    mesh->SetBounds(bounds);
    return mesh;
}

}  // namespace qm
