/*
 * Maps kinds of tissue to places in a shared texture atlas and builds the lumpy meshes that use
 * it. Blob looks in a static cache first; on a miss it seeds a generator from the cache key,
 * shapes a sphere of rings and columns with noise, takes its texture coordinates through
 * UVMirrored, and stores the mesh. The caller shares that mesh with the cache, so a change to it
 * shows wherever the same blob is used.
 */
#include "game/body/tissue/Tissue.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/math/Noise.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"

namespace qm {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr int k_BlobRings = 10;    // pole to pole
constexpr int k_BlobColumns = 13;  // the last repeats the first for the seam
constexpr uint64_t k_SeedScale = 7919, k_SeedOffset = 13;

// A triangle wave of period 2: 0 at even numbers, 1 at odd ones.
float Fold(float x) {
    // floor, unlike a cast, rounds down below zero too, so negative input folds correctly: -0.25
    // gives m = 1.75 and the result 0.25.
    const float m = x - 2.0f * std::floor(x * 0.5f);
    return m <= 1.0f ? m : 2.0f - m;
}

}  // namespace

std::map<int, std::shared_ptr<eng::Mesh>> Tissue::s_Blobs;

std::string_view Tissue::Name(TissueCell cell) {
    // The order must match the values of TissueCell, which index this table directly.
    static constexpr std::array<std::string_view, k_CellCount> s_Names{
        "Artery", "Vein",  "Nerve",  "Cartilage", "Lumen",  "Intestine", "Mesentery",  "Liver",
        "Lung",   "Heart", "Kidney", "Stomach",   "Spleen", "Brain",     "MuscleTube", "SpinalCord"};
    const auto index = static_cast<size_t>(cell);
    return index < s_Names.size() ? s_Names[index] : std::string_view("Unknown");
}

Vec2 Tissue::UV(TissueCell cell, float u, float v) {
    const int n = static_cast<int>(cell) % k_CellCount;
    const float column = static_cast<float>(n % k_Columns);
    // Cells count from the top but v grows upwards, so the row is flipped. Cell 5 is column 1, row
    // 2, and its (0, 0) corner lands at (0.26, 0.51).
    const float row = static_cast<float>(k_Columns - 1 - n / k_Columns);
    return {(column + k_Margin + k_Used * eng::Clamp01(u)) * k_CellSize,
            (row + k_Margin + k_Used * eng::Clamp01(v)) * k_CellSize};
}

Vec2 Tissue::UVMirrored(TissueCell cell, float u, float v) { return UV(cell, Fold(u), Fold(v)); }

std::shared_ptr<eng::Mesh> Tissue::Blob(TissueCell cell, int variant) {
    // The double remainder brings negative variants into range: -1 becomes 7, and -8 becomes 0.
    const int key = static_cast<int>(cell) * k_Variants + ((variant % k_Variants) + k_Variants) % k_Variants;
    // The reference stays good until the end of the function because a std::map does not move its
    // elements.
    std::shared_ptr<eng::Mesh>& slot = s_Blobs[key];
    if (slot) return slot;

    eng::Random random(static_cast<uint64_t>(key) * k_SeedScale + k_SeedOffset);
    // The order of these draws is part of a blob's shape: adding or swapping one changes the
    // blobs.
    const float o = 40.0f * random.Next01();
    const float rx = 0.34f + 0.16f * random.Next01();
    const float ry = 0.22f + 0.14f * random.Next01();
    const float rz = 0.28f + 0.22f * random.Next01();
    const float flat = -0.35f * ry;  // below this the underside is squashed

    std::vector<Vec3> points;
    std::vector<Vec2> uvs;
    points.reserve(k_BlobRings * k_BlobColumns);
    uvs.reserve(k_BlobRings * k_BlobColumns);
    for (int i = 0; i < k_BlobRings; ++i) {
        const float t = eng::k_Pi * static_cast<float>(i) / static_cast<float>(k_BlobRings - 1);
        for (int j = 0; j < k_BlobColumns; ++j) {
            const float a = 2.0f * eng::k_Pi * static_cast<float>(j) / static_cast<float>(k_BlobColumns - 1);
            const float st = std::sin(t), ct = std::cos(t), ca = std::cos(a), sa = std::sin(a);
            // The noise is sampled by the cosine and sine of the angle, not by the column, so the
            // last column meets the first without a step.
            const float na = eng::PerlinNoise(0.7f * ct + o + 1.6f * st * ca, 0.5f * o + 1.6f * st * sa - 0.4f * ct);
            const float nb = eng::PerlinNoise(1.7f * o + 5.0f * st * ca, 3.0f * ct + o + 5.0f * st * sa);
            const float k = 0.72f + 0.5f * na + 0.12f * nb;
            Vec3 p{rx * st * ca * k, ry * ct * k, rz * st * sa * k};
            // Keeps 15 percent of the depth below the flat level, plus a slight ripple so the
            // underside is not a perfect plane.
            if (p.y < flat) p.y = flat + 0.15f * (p.y - flat) + 0.03f * (nb - 0.5f);
            points.push_back(p);
            // u runs from 0 to 2 and is folded: column 6 reaches 1 and column 12 is back at 0, so
            // both sides of the seam show the same texel.
            uvs.push_back(UVMirrored(cell, 2.0f * static_cast<float>(j) / static_cast<float>(k_BlobColumns - 1),
                                     static_cast<float>(i) / static_cast<float>(k_BlobRings - 1)));
        }
    }
    std::vector<uint32_t> triangles;
    triangles.reserve((k_BlobRings - 1) * (k_BlobColumns - 1) * 6);
    for (int i = 0; i + 1 < k_BlobRings; ++i) {
        for (int j = 0; j + 1 < k_BlobColumns; ++j) {
            const auto d = static_cast<uint32_t>(k_BlobColumns * i + j);
            // 13 and 14 are one ring onwards and one ring plus one column; they must change
            // together with k_BlobColumns.
            const uint32_t quad[6] = {d, d + 1, d + 14, d, d + 14, d + 13};
            triangles.insert(triangles.end(), std::begin(quad), std::end(quad));
        }
    }
    auto mesh = eng::Mesh::Create(fmt::format("Tissue_{}_{}", Name(cell), variant));
    mesh->SetVertices(points);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    slot = std::move(mesh);
    return slot;
}

}  // namespace qm
