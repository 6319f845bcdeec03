#include "content/gore/GibMeshes.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/art/ShapeBuilder.h"
#include "engine/math/Noise.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"

namespace qm {
namespace {

constexpr int k_Bands = 8;
constexpr int k_Sectors = 12;

// A sphere of bands x sectors whose radius wanders with smooth noise, stretched to `radii`.
struct Lump {
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> triangles;
};

Lump MakeLump(eng::Vec3 radii, float roughness, float seed, float endJag) {
    Lump lump;
    for (int b = 0; b <= k_Bands; ++b) {
        const float theta = eng::k_Pi * static_cast<float>(b) / k_Bands;
        for (int s = 0; s <= k_Sectors; ++s) {
            const float phi = 2.0f * eng::k_Pi * static_cast<float>(s % k_Sectors) / k_Sectors;
            const eng::Vec3 dir{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            float n = eng::PerlinNoise3(dir * 2.1f + eng::Vec3(seed, 0.0f, seed * 0.5f));
            // Broken ends of a splinter are rougher than its shaft.
            n += endJag * std::pow(std::fabs(dir.x), 4.0f) * eng::PerlinNoise3(dir * 6.0f + eng::Vec3(seed));
            const float k = std::max(0.35f, 1.0f + roughness * n);
            lump.positions.push_back(dir * radii * k);
            lump.uvs.push_back({static_cast<float>(s) / k_Sectors, static_cast<float>(b) / k_Bands});
        }
    }
    const int row = k_Sectors + 1;
    for (int b = 0; b < k_Bands; ++b) {
        for (int s = 0; s < k_Sectors; ++s) {
            const auto a = static_cast<uint32_t>(b * row + s);
            const auto c = static_cast<uint32_t>((b + 1) * row + s);
            lump.triangles.insert(lump.triangles.end(), {a, a + 1, c, a + 1, c + 1, c});
        }
    }
    return lump;
}

// Triangles wound to face away from the lump's centre (or along `outward` when given), each into
// the submesh `subOf` picks; normals recomputed smooth from the finished faces.
std::shared_ptr<eng::Mesh> ToMesh(const std::string& name, const Lump& lump, int subs,
                                  const std::function<int(size_t triangle)>& subOf,
                                  const std::function<eng::Vec3(size_t triangle, eng::Vec3 centroid)>& outward) {
    ShapeBuilder builder(subs);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < lump.positions.size(); ++i)
        ids.push_back(builder.Add(lump.positions[i], eng::Vec3(0.0f, 1.0f, 0.0f), lump.uvs[i]));
    for (size_t t = 0; t + 2 < lump.triangles.size(); t += 3) {
        const uint32_t a = lump.triangles[t];
        const uint32_t b = lump.triangles[t + 1];
        const uint32_t c = lump.triangles[t + 2];
        const eng::Vec3 centroid = (lump.positions[a] + lump.positions[b] + lump.positions[c]) / 3.0f;
        builder.Tri(subOf(t / 3), ids[a], ids[b], ids[c], outward(t / 3, centroid));
    }
    auto mesh = builder.ToMesh(name);
    mesh->RecalculateNormals();
    return mesh;
}

eng::Vec3 AwayFromCentre(size_t, eng::Vec3 centroid) { return centroid; }

}  // namespace

std::shared_ptr<eng::Mesh> MeatGibMesh(int variant, bool skinned) {
    const float seed = 3.7f * static_cast<float>(variant) + 1.3f;
    const eng::Vec3 radii = variant % 2 == 0 ? eng::Vec3(0.024f, 0.016f, 0.019f) : eng::Vec3(0.018f, 0.014f, 0.026f);
    Lump lump = MakeLump(radii, 0.35f, seed, 0.0f);
    if (!skinned)
        return ToMesh(
            "GibMeat" + std::to_string(variant), lump, 1, [](size_t) { return 0; }, AwayFromCentre);
    // The upper faces keep a patch of skin; the rest is torn flesh. The top is flattened a little,
    // as skin pulls a piece taut.
    for (eng::Vec3& p : lump.positions) {
        if (p.y > 0.0f) p.y *= 0.6f;
    }
    const auto subOf = [&lump, radii](size_t triangle) {
        const size_t t = triangle * 3;
        const float y = lump.positions[lump.triangles[t]].y + lump.positions[lump.triangles[t + 1]].y +
                        lump.positions[lump.triangles[t + 2]].y;
        return y > 0.45f * radii.y ? 1 : 0;
    };
    return ToMesh("GibMeatSkin" + std::to_string(variant), lump, 2, subOf, AwayFromCentre);
}

std::shared_ptr<eng::Mesh> BoneGibMesh(int variant) {
    const float seed = 5.1f * static_cast<float>(variant) + 0.4f;
    const float length = variant % 2 == 0 ? 0.034f : 0.024f;
    const Lump lump = MakeLump({length, 0.0055f, 0.0048f}, 0.18f, seed, 1.6f);
    return ToMesh(
        "GibBone" + std::to_string(variant), lump, 1, [](size_t) { return 0; }, AwayFromCentre);
}

std::shared_ptr<eng::Mesh> FlapGibMesh(int variant) {
    // A sheet of skin, curled along its length, with a thin layer of flesh under it.
    constexpr int nu = 7;
    constexpr int nv = 4;
    const float length = variant % 2 == 0 ? 0.055f : 0.042f;
    const float width = variant % 2 == 0 ? 0.032f : 0.028f;
    constexpr float k_Thickness = 0.0035f;
    const float curl = variant % 2 == 0 ? 18.0f : -12.0f;  // 1/m of bend
    Lump lump;
    for (int side = 0; side < 2; ++side) {
        for (int j = 0; j <= nv; ++j) {
            for (int i = 0; i <= nu; ++i) {
                const float u = static_cast<float>(i) / nu;
                const float v = static_cast<float>(j) / nv;
                const float x = (u - 0.5f) * length;
                const float z = (v - 0.5f) * width * (0.8f + 0.3f * std::sin(u * 5.0f + static_cast<float>(variant)));
                const float y = 0.5f * curl * x * x + 0.002f * eng::PerlinNoise(u * 4.0f + variant, v * 4.0f) -
                                (side == 1 ? k_Thickness : 0.0f);
                lump.positions.push_back({x, y, z});
                lump.uvs.push_back({u, v});
            }
        }
        const auto base = static_cast<uint32_t>(side * (nu + 1) * (nv + 1));
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const uint32_t a = base + static_cast<uint32_t>(j * (nu + 1) + i);
                const uint32_t c = a + static_cast<uint32_t>(nu + 1);
                lump.triangles.insert(lump.triangles.end(), {a, c, a + 1, a + 1, c, c + 1});
            }
        }
    }
    // The skin sheet comes first in the list, the flesh sheet after it.
    const size_t sheet = static_cast<size_t>(2 * nu * nv);
    const float bend = curl;
    return ToMesh(
        "GibFlap" + std::to_string(variant), lump, 2, [sheet](size_t triangle) { return triangle < sheet ? 0 : 1; },
        [bend, sheet](size_t triangle, eng::Vec3 centroid) {
            // The skin faces up off the curl, the flesh down.
            const eng::Vec3 up{-bend * centroid.x, 1.0f, 0.0f};
            return triangle < sheet ? up : -up;
        });
}

std::shared_ptr<eng::Mesh> StrandGibMesh(int variant) {
    ShapeBuilder builder(1);
    std::vector<eng::Vec3> path;
    std::vector<float> radii;
    constexpr int k_Points = 9;
    const float length = variant % 2 == 0 ? 0.08f : 0.06f;
    for (int i = 0; i < k_Points; ++i) {
        const float t = static_cast<float>(i) / (k_Points - 1);
        path.push_back(
            {(t - 0.5f) * length, 0.008f * std::sin(t * 7.0f + variant), 0.006f * std::cos(t * 5.0f + 2.0f * variant)});
        // Thicker where it tore from the body, thinning to a ragged end.
        radii.push_back(0.0028f * (1.0f - 0.55f * t) + 0.0006f);
    }
    builder.Tube(0, path, radii, 6, true);
    return builder.ToMesh("GibStrand" + std::to_string(variant));
}

}  // namespace qm
