#include "content/art/ContentTextures.h"

#include <algorithm>
#include <cmath>

#include "content/art/ArtSetup.h"
#include "content/art/TileNoise.h"
#include "engine/math/Scalar.h"
#include "game/session/DedicatedServer.h"

namespace qm {

using eng::Vec3;

namespace {

int s_BuildCount = 0;

float Fract(float x) { return x - std::floor(x); }

// Blocks laid in courses with mortar between them; every other course is shifted by half a block.
// `courses` rows and `perCourse` blocks to the repeat, each block's shade its own.
Vec3 Masonry(float u, float v, int courses, int perCourse, float mortar, Vec3 stone, Vec3 joint, uint32_t seed,
             const TileNoise& grain, const TileNoise& patches) {
    const float row = v * static_cast<float>(courses);
    const int course = static_cast<int>(std::floor(row));
    const float shift = (course % 2) * 0.5f;
    const float col = u * static_cast<float>(perCourse) + shift;
    const int block = static_cast<int>(std::floor(col)) % perCourse;
    const float fx = Fract(col), fy = Fract(row);
    // Distance to the nearest joint in block units, with a wobble so that edges are not ruled lines.
    const float wobble = (grain.At(u, v, 3) - 0.5f) * 0.06f;
    const float edgeX = std::min(fx, 1.0f - fx) * static_cast<float>(courses) / static_cast<float>(perCourse);
    const float edge = std::min(edgeX, std::min(fy, 1.0f - fy)) + wobble;
    const float shade = 0.78f + 0.4f * TileNoise::Hash01(seed, block, course);
    const float hue = TileNoise::Hash01(seed + 17U, block, course) - 0.5f;
    const float speckle = grain.At(u, v, 5);
    const float blotch = patches.At(u, v, 3);
    Vec3 c = stone * shade * (0.72f + 0.5f * speckle) * (0.85f + 0.3f * blotch);
    c += Vec3(0.02f, 0.01f, -0.01f) * hue;
    // Worn, darker arrises next to the joints, then the joint itself.
    const float arris = eng::Clamp01(edge / (mortar * 2.5f));
    c *= 0.62f + 0.38f * arris;
    if (edge < mortar) c = joint * (0.8f + 0.4f * speckle);
    return c;
}

ContentTextures Make() {
    ContentTextures t;
    // Nobody looks at a dedicated server's world: its materials keep their tints alone, and the
    // painting, most of its start-up, is not done at all.
    if (DedicatedServer::Active()) return t;
    const TileNoise fine(11U, 16), coarse(23U, 4), rust(53U, 6), leatherGrain(71U, 32);
    // Wood grain runs along the planks (down the picture): fine across, long along.
    const TileNoise grainWood(37U, 48, 3), grainWarp(41U, 4, 2);

    t.stoneBlocks = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        return Masonry(u, v, 4, 2, 0.035f, Vec3(0.47f, 0.46f, 0.43f), Vec3(0.27f, 0.26f, 0.24f), 101U, fine, coarse);
    });
    t.flagstones = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        return Masonry(u, v, 3, 3, 0.025f, Vec3(0.44f, 0.42f, 0.39f), Vec3(0.2f, 0.19f, 0.17f), 202U, fine, coarse);
    });
    t.planks = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        constexpr int k_Planks = 4;
        const float across = u * static_cast<float>(k_Planks);
        const int plank = static_cast<int>(std::floor(across));
        const float fx = Fract(across);
        // Each plank is butted once somewhere along its length.
        const float joint = TileNoise::Hash01(303U, plank, 0);
        const float along = Fract(v - joint);
        const float shade = 0.8f + 0.35f * TileNoise::Hash01(304U, plank, 1);
        // Long streaks of grain bent a little by a slow warp, and the rings of the cut across them.
        const float warp = grainWarp.At(u, v, 2);
        const float streak = grainWood.At(u + warp * 0.02f, v, 3);
        const float rings =
            0.5f + 0.5f * std::sin((fx * 2.0f + warp * 1.5f + static_cast<float>(plank) * 0.37f) * 6.2831853f * 3.0f);
        Vec3 c = Vec3(0.36f, 0.29f, 0.22f) * shade * (0.82f + 0.18f * rings) * (0.7f + 0.45f * streak);
        const float gap = std::min(fx, 1.0f - fx);
        if (gap < 0.03f || along < 0.006f || along > 0.994f)
            c = Vec3(0.10f, 0.07f, 0.05f);
        else if (gap < 0.07f)
            c *= 0.75f;
        // Two iron nails at each butt joint.
        for (float nailX : {0.25f, 0.75f}) {
            for (float nailV : {0.02f, 0.98f}) {
                const float dx = (fx - nailX) / static_cast<float>(k_Planks) * 4.0f, dy = along - nailV;
                if (dx * dx + dy * dy < 0.00012f) c = Vec3(0.16f, 0.15f, 0.15f);
            }
        }
        return c;
    });
    t.iron = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        const float mottle = coarse.At(u, v, 4), speck = fine.At(u, v, 5), bloom = rust.At(u, v, 4);
        Vec3 c = Vec3(0.30f, 0.30f, 0.32f) * (0.7f + 0.5f * mottle) * (0.85f + 0.3f * speck);
        const float r = eng::Clamp01((bloom - 0.62f) * 5.0f);
        return c + (Vec3(0.36f, 0.2f, 0.1f) - c) * (r * 0.7f);
    });
    t.leather = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        const float pores = leatherGrain.At(u, v, 2), crease = coarse.At(u, v, 3);
        const float fold = 1.0f - std::fabs(std::sin((u + crease * 0.5f) * 6.2831853f * 3.0f)) * 0.15f;
        return Vec3(0.38f, 0.23f, 0.13f) * (0.75f + 0.4f * pores) * fold * (0.85f + 0.3f * crease);
    });
    t.parchment = PaintTexture(k_ContentTextureSize, [&](float u, float v) {
        const float blot = coarse.At(u, v, 4), fibre = fine.At(u, v, 5);
        const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
        const float burn = eng::Clamp01(edge * 9.0f + (blot - 0.5f) * 0.6f);
        Vec3 c = Vec3(0.86f, 0.78f, 0.60f) * (0.9f + 0.12f * fibre) * (0.92f + 0.1f * blot);
        return c * (0.55f + 0.45f * burn);
    });
    ++s_BuildCount;
    return t;
}

}  // namespace

const ContentTextures& ContentTextures::Get() { return MadeOncePerProcess<ContentTextures, Make>(); }

int ContentTextures::BuildCount() { return s_BuildCount; }

}  // namespace qm
