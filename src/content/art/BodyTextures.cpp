#include "content/art/BodyTextures.h"

#include <algorithm>
#include <cmath>

#include "content/art/ArtSetup.h"
#include "content/art/TileNoise.h"
#include "engine/math/Scalar.h"
#include "engine/render/Texture.h"
#include "game/body/tissue/Tissue.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_TwoPi = 6.2831853f;

Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * eng::Clamp01(t); }
float Smooth(float lo, float hi, float x) {
    const float t = eng::Clamp01((x - lo) / (hi - lo));
    return t * t * (3.0f - 2.0f * t);
}
// 1 on a ridge line of the noise (where it crosses one half), falling off to 0 at `width`.
float Ridge(float n, float width) { return 1.0f - Smooth(0.0f, width, std::fabs(n - 0.5f)); }

// Skin: an even warm tone with soft blotches of redness, fine pores and a few freckles.
Vec3 Skin(float u, float v) {
    static const TileNoise blotch(201U, 3), mottle(203U, 9), pores(207U, 64), freckle(211U, 24);
    const Vec3 base{0.86f, 0.68f, 0.58f};
    Vec3 c = base * (0.94f + 0.1f * mottle.At(u, v, 4));
    c = Mix(c, Vec3(0.84f, 0.56f, 0.50f), Smooth(0.5f, 0.8f, blotch.At(u, v, 3)) * 0.45f);
    // Pores are a faint fine grain, never spots.
    c *= 0.97f + 0.05f * pores.At(u, v, 2);
    c = Mix(c, Vec3(0.74f, 0.52f, 0.42f), Smooth(0.78f, 0.9f, freckle.At(u, v, 3)) * 0.18f);
    return c;
}

// Cut muscle: red fibres running down the picture, pale sheets of fascia and a little fat.
Vec3 Flesh(float u, float v) {
    static const TileNoise fibres(301U, 64, 4), bundles(303U, 12, 2), fat(307U, 5), wet(311U, 16);
    const float f = fibres.At(u, v, 3), b = bundles.At(u, v, 3);
    Vec3 c = Vec3(0.60f, 0.11f, 0.09f) * (0.72f + 0.45f * f);
    c = Mix(c, Vec3(0.38f, 0.04f, 0.04f), Smooth(0.45f, 0.7f, 1.0f - b) * 0.35f);
    c = Mix(c, Vec3(0.78f, 0.5f, 0.46f), Ridge(b, 0.02f) * 0.35f);  // fascia between bundles
    c = Mix(c, Vec3(0.92f, 0.80f, 0.52f), Smooth(0.7f, 0.78f, fat.At(u, v, 4)) * 0.8f);
    return c * (0.92f + 0.12f * wet.At(u, v, 2));
}

// Cut bone: ivory, pitted where the spongy bone shows, stained here and there.
Vec3 Bone(float u, float v) {
    static const TileNoise pits(401U, 48), tone(403U, 4), rings(409U, 10);
    Vec3 c = Vec3(0.90f, 0.85f, 0.74f) * (0.9f + 0.12f * tone.At(u, v, 4));
    c = Mix(c, Vec3(0.74f, 0.62f, 0.48f), Smooth(0.62f, 0.8f, pits.At(u, v, 3)) * 0.45f);
    c = Mix(c, Vec3(0.78f, 0.66f, 0.54f), Ridge(rings.At(u, v, 3), 0.03f) * 0.3f);
    return c;
}

// Gut: glossy pink, folded, with fine red vessels.
Vec3 Gut(float u, float v) {
    static const TileNoise warp(501U, 4), vessels(503U, 10), tone(507U, 6);
    const float fold = 0.5f + 0.5f * std::sin((v + 0.15f * warp.At(u, v, 3)) * k_TwoPi * 6.0f);
    Vec3 c = Vec3(0.80f, 0.48f, 0.44f) * (0.78f + 0.24f * fold) * (0.92f + 0.12f * tone.At(u, v, 3));
    c = Mix(c, Vec3(0.55f, 0.08f, 0.09f), Ridge(vessels.At(u, v, 4), 0.018f) * 0.7f);
    return c;
}

// Belt leather: dark, oiled, creased, the grain fine and the edges of wear lighter.
Vec3 Leather(float u, float v) {
    static const TileNoise grain(601U, 40), crease(603U, 5), wear(607U, 3);
    const float g = grain.At(u, v, 2), k = crease.At(u, v, 4);
    Vec3 c = Vec3(0.30f, 0.18f, 0.10f) * (0.75f + 0.35f * g) * (0.85f + 0.25f * k);
    c *= 1.0f - 0.25f * Ridge(k, 0.02f);
    return Mix(c, Vec3(0.46f, 0.32f, 0.2f), Smooth(0.62f, 0.8f, wear.At(u, v, 3)) * 0.4f);
}

// Linen: a plain weave of uneven threads, warp down and weft across, with slubs and soft soiling.
Vec3 Linen(float u, float v) {
    static const TileNoise slub(701U, 32, 4), soil(703U, 4), fleck(709U, 96);
    constexpr float k_Threads = 64.0f;  // per repeat each way
    const float su = std::sin(u * k_TwoPi * k_Threads), sv = std::sin(v * k_TwoPi * k_Threads);
    // Over-under: which thread lies on top flips every crossing.
    const bool warpTop = (su * sv) > 0.0f;
    const float thread = warpTop ? std::fabs(su) : std::fabs(sv);
    Vec3 c = Vec3(0.86f, 0.82f, 0.72f) * (0.78f + 0.22f * thread);
    c *= 0.9f + 0.14f * slub.At(u, v, 2);
    c = Mix(c, Vec3(0.7f, 0.64f, 0.52f), Smooth(0.55f, 0.8f, soil.At(u, v, 4)) * 0.35f);
    return c * (1.0f - 0.1f * Smooth(0.75f, 0.85f, fleck.At(u, v, 1)));
}

// One tissue kind over its cell, (u, v) 0..1 across the cell.
Vec3 TissueColour(TissueCell cell, float u, float v) {
    static const TileNoise fine(801U, 24), coarse(803U, 5), veins(809U, 8), lobes(811U, 6), fibres(813U, 40, 4);
    const float n = fine.At(u, v, 3), m = coarse.At(u, v, 3);
    switch (cell) {
        case TissueCell::Artery: {
            // Bright red wall in rings along the vessel.
            const float ring = 0.5f + 0.5f * std::sin(v * k_TwoPi * 10.0f);
            return Vec3(0.72f, 0.12f, 0.1f) * (0.8f + 0.15f * ring + 0.1f * n);
        }
        case TissueCell::Vein:
            return Mix(Vec3(0.28f, 0.12f, 0.26f), Vec3(0.42f, 0.2f, 0.34f), m) * (0.85f + 0.2f * n);
        case TissueCell::Nerve: {
            const float f = fibres.At(u, v, 2);
            return Vec3(0.92f, 0.86f, 0.64f) * (0.8f + 0.25f * f);
        }
        case TissueCell::Cartilage:
            return Mix(Vec3(0.82f, 0.86f, 0.88f), Vec3(0.92f, 0.9f, 0.84f), m) * (0.92f + 0.1f * n);
        case TissueCell::Lumen:
            return Vec3(0.36f, 0.05f, 0.05f) * (0.65f + 0.5f * n);
        case TissueCell::Intestine: {
            const float fold = 0.5f + 0.5f * std::sin((v + 0.2f * m) * k_TwoPi * 5.0f);
            const Vec3 c = Vec3(0.82f, 0.55f, 0.5f) * (0.78f + 0.25f * fold);
            return Mix(c, Vec3(0.58f, 0.1f, 0.1f), Ridge(veins.At(u, v, 4), 0.02f) * 0.7f);
        }
        case TissueCell::Mesentery: {
            // Yellow fat in lobules, threaded with vessels.
            const float l = lobes.At(u, v, 3);
            const Vec3 c = Mix(Vec3(0.95f, 0.82f, 0.5f), Vec3(0.85f, 0.66f, 0.38f), Ridge(l, 0.06f));
            return Mix(c * (0.9f + 0.12f * n), Vec3(0.6f, 0.1f, 0.1f), Ridge(veins.At(u, v, 3), 0.015f) * 0.8f);
        }
        case TissueCell::Liver:
            return Mix(Vec3(0.36f, 0.08f, 0.07f), Vec3(0.46f, 0.12f, 0.09f), m) * (0.88f + 0.18f * n);
        case TissueCell::Lung: {
            // Spongy pink, speckled darker.
            const Vec3 c = Vec3(0.88f, 0.56f, 0.56f) * (0.85f + 0.2f * m);
            return c * (1.0f - 0.35f * Smooth(0.6f, 0.75f, n));
        }
        case TissueCell::Heart: {
            const Vec3 c = Vec3(0.48f, 0.08f, 0.08f) * (0.75f + 0.35f * fibres.At(u, v, 2));
            return Mix(c, Vec3(0.95f, 0.84f, 0.5f), Smooth(0.68f, 0.76f, lobes.At(u, v, 3)) * 0.7f);
        }
        case TissueCell::Kidney:
            return Mix(Vec3(0.5f, 0.16f, 0.12f), Vec3(0.6f, 0.24f, 0.16f), m) * (0.9f + 0.15f * n);
        case TissueCell::Stomach: {
            // The lining in long folds.
            const float rugae = Ridge(veins.At(u * 0.5f, v, 3), 0.04f);
            return Vec3(0.86f, 0.52f, 0.5f) * (0.82f + 0.2f * n) * (1.0f - 0.25f * rugae);
        }
        case TissueCell::Spleen:
            return Mix(Vec3(0.36f, 0.1f, 0.2f), Vec3(0.46f, 0.14f, 0.22f), m) * (0.9f + 0.14f * n);
        case TissueCell::Brain: {
            // Grey-pink folds with darker grooves between them.
            const float gyri = Ridge(lobes.At(u, v, 4), 0.05f) + Ridge(veins.At(v, u, 4), 0.04f) * 0.6f;
            return Vec3(0.86f, 0.7f, 0.68f) * (0.9f + 0.12f * n) * (1.0f - 0.35f * std::min(gyri, 1.0f));
        }
        case TissueCell::MuscleTube:
            return Vec3(0.62f, 0.12f, 0.1f) * (0.7f + 0.45f * fibres.At(u, v, 3));
        case TissueCell::SpinalCord: {
            const float core = 1.0f - Smooth(0.08f, 0.22f, std::fabs(u - 0.5f));
            return Mix(Vec3(0.93f, 0.9f, 0.82f), Vec3(0.7f, 0.62f, 0.6f), core * 0.6f) * (0.92f + 0.1f * n);
        }
    }
    return Vec3(1.0f, 0.0f, 1.0f);
}

// The atlas: cell n in column n mod 4 and row n div 4 from the top of the picture.
Vec3 Atlas(float u, float v) {
    const int column = std::min(static_cast<int>(u * Tissue::k_Columns), Tissue::k_Columns - 1);
    const int rowFromTop = std::min(static_cast<int>(v * Tissue::k_Columns), Tissue::k_Columns - 1);
    const float cu = u * Tissue::k_Columns - static_cast<float>(column);
    // Texture v runs up the picture while the rows run down it.
    const float cv = 1.0f - (v * Tissue::k_Columns - static_cast<float>(rowFromTop));
    return TissueColour(static_cast<TissueCell>(rowFromTop * Tissue::k_Columns + column), cu, cv);
}

BodyTextures Make() {
    BodyTextures t;
    t.skin = PaintTexture(k_BodyTextureSize, Skin);
    t.flesh = PaintTexture(k_BodyTextureSize, Flesh);
    t.bone = PaintTexture(k_BodyTextureSize, Bone);
    t.gut = PaintTexture(k_BodyTextureSize, Gut);
    t.leather = PaintTexture(k_BodyTextureSize, Leather);
    t.linen = PaintTexture(k_BodyTextureSize, Linen);
    t.tissueAtlas = PaintTexture(k_TissueAtlasSize, Atlas);
    // Cells must not bleed into each other through the mip chain's lowest levels.
    t.tissueAtlas->SetFilter(eng::FilterMode::Bilinear);
    t.tissueAtlas->SetWrap(eng::WrapMode::Clamp);
    return t;
}

}  // namespace

const BodyTextures& BodyTextures::Get() { return MadeOncePerProcess<BodyTextures, Make>(); }

}  // namespace qm
