/*
 * Paints the two blood textures on the CPU, texel by texel, from distance formulas and noise with
 * fixed seeds, so that a rebuild gives the same pictures. For the atlas, a cell function lays
 * shapes over one another with Merge and hands back coverage, thickness and spreading order. The
 * scattered dots of a cell are drawn once, before its texel loop, and then read by each texel.
 * Cell coordinates run from 0 to 1 with v pointing up, and both sheets fade to clear at the cell
 * borders.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/art/TileNoise.h"
#include "content/gore/GoreTextures.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/render/Texture.h"

namespace qm {
namespace {

constexpr float k_TwoPi = 6.2831853f;

// Eases from 0 at lo to 1 at hi with a level slope at both ends. The two must differ, as their
// difference is the divisor.
float Smooth(float lo, float hi, float x) {
    const float t = eng::Clamp01((x - lo) / (hi - lo));
    return t * t * (3.0f - 2.0f * t);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(eng::Clamp01(v) * 255.0f)); }

// What one texel of blood holds.
struct Blood {
    float cover = 0.0f;  // 0..1
    float thick = 0.0f;  // 0..1
    // Starts at 1, the latest moment, so that an empty texel never counts as reached early.
    float order = 1.0f;  // 0..1, when the spreading reaches it
};

// Two layers of blood: the one that covers more wins the order, thickness adds up.
Blood Merge(Blood a, Blood b) {
    Blood m;
    m.cover = std::max(a.cover, b.cover);
    // The thicker layer counts in full and the thinner at 0.3: 0.6 over 0.5 gives 0.6 + 0.15 =
    // 0.75.
    m.thick = eng::Clamp01(std::max(a.thick, b.thick) + 0.3f * std::min(a.thick, b.thick));
    // The earlier order wins among layers that cover more than 0.02. A fainter layer counts as 1,
    // so the order it carries outside its own shape cannot make another shape appear too soon.
    m.order = std::min(a.cover > 0.02f ? a.order : 1.0f, b.cover > 0.02f ? b.order : 1.0f);
    return m;
}

// A blob round (cx, cy) whose edge wanders with the angle.
Blood Blob(float u, float v, float cx, float cy, float radius, float wander, const TileNoise& noise, float salt,
           float orderScale) {
    const float dx = u - cx;
    const float dy = v - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Maps the angle from -pi..pi to 0..1, one trip round the blob along the noise's first axis.
    const float angle = std::atan2(dy, dx) / k_TwoPi + 0.5f;
    // A noise value of 0.5 leaves the radius alone. With radius 0.27 and wander 0.16, a value of 1
    // pushes the edge out to 0.313 and a value of 0 pulls it in to 0.227.
    const float edge = radius * (1.0f + wander * (noise.At(angle, salt, 3) - 0.5f) * 2.0f);
    Blood b;
    // The floor of 0.004 is about half an atlas texel (1/128 = 0.0078). It applies to radii below
    // about 0.067, so tiny dots keep a soft edge too.
    const float soft = std::max(0.004f, 0.06f * radius);
    b.cover = 1.0f - Smooth(edge - soft, edge + soft, d);
    const float inside = eng::Clamp01(1.0f - d / std::max(edge, 1e-4f));
    // A pool is thick in the middle and rims slightly where it dried first.
    b.thick = std::sqrt(inside) * 0.85f + 0.15f * Smooth(0.85f, 1.0f, 1.0f - inside);
    // Order grows from the blob's centre to orderScale at its edge. A scale of 0.3 has the whole
    // blob wet early, leaving the later range to the shapes that run on from it.
    b.order = eng::Clamp01(d / std::max(edge, 1e-4f) * orderScale);
    return b;
}

Blood PoolCell(float u, float v, const TileNoise& noise, eng::Random& rng) {
    (void)rng;
    // The lobe merged in below counts its order from its own centre, so the pool spreads from two
    // places at once.
    Blood b = Blob(u, v, 0.5f, 0.5f, 0.27f, 0.16f, noise, 0.3f, 1.0f);
    // A lobe or two where the pool ran further.
    b = Merge(b,
              Blob(u, v, 0.5f + 0.13f * (noise.At(0.1f, 0.7f) - 0.5f) * 4.0f, 0.42f, 0.14f, 0.25f, noise, 0.6f, 1.0f));
    return b;
}

Blood SplatCell(float u, float v, const TileNoise& noise, const std::vector<eng::Vec4>& dots) {
    const float dx = u - 0.5f;
    const float dy = v - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx);
    // Spikes thrown out by the impact.
    float spike = 0.0f;
    // The multipliers 5, 7 and 9 are whole numbers, so the spikes meet without a seam where the
    // angle jumps from pi to -pi. The twelfth power keeps them narrow: a sine of 0.9 falls to
    // about 0.28.
    for (int k = 0; k < 3; ++k) {
        const float phase = noise.At(0.2f * static_cast<float>(k), 0.9f) * k_TwoPi;
        spike = std::max(spike, std::pow(std::max(0.0f, std::sin(angle * (5.0f + 2.0f * k) + phase)), 12.0f));
    }
    const float edge = 0.14f * (1.0f + 0.9f * spike) * (0.85f + 0.3f * noise.At(angle / k_TwoPi + 0.5f, 0.4f, 3));
    Blood b;
    b.cover = 1.0f - Smooth(edge - 0.008f, edge + 0.008f, d);
    b.thick = std::sqrt(eng::Clamp01(1.0f - d / edge)) * 0.9f;
    b.order = eng::Clamp01(d / 0.5f);
    for (const eng::Vec4& dot : dots) {
        Blood s = Blob(u, v, dot.x, dot.y, dot.z, 0.2f, noise, dot.w, 1.0f);
        s.thick *= 0.7f;
        // One order for the whole dot, from its centre's distance to the middle: a dot 0.3 away
        // appears at 0.6, in step with the splat's own d / 0.5.
        s.order = eng::Clamp01(std::sqrt((dot.x - 0.5f) * (dot.x - 0.5f) + (dot.y - 0.5f) * (dot.y - 0.5f)) / 0.5f);
        b = Merge(b, s);
    }
    return b;
}

Blood StreakCell(float u, float v, const TileNoise& noise, const std::vector<eng::Vec4>& dots) {
    // The quad's up is the way the drop slid: the head sits ahead, the tail trails behind.
    const float head = 0.62f;
    const float tail = 0.12f;
    Blood b;
    if (v <= head && v >= tail - 0.05f) {
        // Runs from 0 at the tail to 1 at the head, so the streak widens and thickens forwards
        // while its order runs backwards. At v = 0.32, along is 0.4 and the order 0.2 + 0.8 * 0.6
        // = 0.68.
        const float along = eng::Clamp01((v - tail) / (head - tail));
        const float half = (0.04f + 0.07f * along) * (0.75f + 0.5f * noise.At(v, 0.2f, 3));
        const float dx = std::fabs(u - 0.5f - 0.02f * (noise.At(v * 2.0f, 0.5f) - 0.5f));
        b.cover = (1.0f - Smooth(half - 0.006f, half + 0.006f, dx)) * Smooth(tail - 0.05f, tail + 0.02f, v);
        b.thick = eng::Clamp01(1.0f - dx / std::max(half, 1e-3f)) * (0.4f + 0.5f * along);
        b.order = eng::Clamp01(0.2f + 0.8f * (1.0f - along));
    }
    Blood h = Blob(u, v, 0.5f, head, 0.115f, 0.3f, noise, 0.8f, 0.3f);
    h.thick = std::min(1.0f, h.thick * 1.1f);
    b = Merge(b, h);
    for (const eng::Vec4& dot : dots) {
        Blood s = Blob(u, v, dot.x, dot.y, dot.z, 0.25f, noise, dot.w, 1.0f);
        s.thick *= 0.6f;
        // Dots wait until the head is wet, then appear by height away from it: one at v = 0.82
        // gets 0.3 + 0.2 = 0.5.
        s.order = eng::Clamp01(0.3f + std::fabs(dot.y - head));
        b = Merge(b, s);
    }
    return b;
}

Blood SprayCell(float u, float v, const std::vector<eng::Vec4>& dots, const TileNoise& noise) {
    Blood b;
    for (const eng::Vec4& dot : dots) {
        Blood s = Blob(u, v, dot.x, dot.y, dot.z, 0.15f, noise, dot.w, 1.0f);
        s.thick *= 0.55f;
        s.order = eng::Clamp01(std::sqrt((dot.x - 0.5f) * (dot.x - 0.5f) + (dot.y - 0.5f) * (dot.y - 0.5f)) / 0.45f);
        b = Merge(b, s);
    }
    return b;
}

Blood DripCell(float u, float v, const TileNoise& noise, float lean) {
    // Starts high on the quad (where the splat hit) and runs down to a bead at its end.
    const float top = 0.88f;
    const float bottom = 0.08f;
    Blood b = Blob(u, v, 0.5f, top, 0.08f, 0.2f, noise, 0.35f, 0.1f);
    if (v < top && v > bottom - 0.04f) {
        // 0 at the top and 1 at the bottom: v = 0.48 gives 0.5 and an order of 0.54. Squaring it
        // for the centre lets the run start straight and lean more the further it falls.
        const float down = (top - v) / (top - bottom);
        const float centre = 0.5f + lean * down * down + 0.03f * (noise.At(v * 1.5f, 0.25f) - 0.5f);
        const float half = 0.028f * (1.0f - 0.35f * down) * (0.8f + 0.4f * noise.At(v * 3.0f, 0.65f, 2));
        const float dx = std::fabs(u - centre);
        Blood run;
        run.cover = 1.0f - Smooth(half - 0.005f, half + 0.005f, dx);
        run.thick = eng::Clamp01(1.0f - dx / std::max(half, 1e-3f)) * 0.7f;
        run.order = eng::Clamp01(0.1f + 0.88f * down);
        b = Merge(b, run);
        // The bead reaches up to about v = 0.15, and down > 0.9 means v < 0.16, so this test skips
        // only rows the bead does not touch. Raising or enlarging the bead needs a looser limit,
        // or its top is cut flat.
        if (down > 0.9f) {
            Blood bead = Blob(u, v, centre, bottom + 0.015f, 0.045f, 0.1f, noise, 0.55f, 0.1f);
            bead.order = 0.97f;
            b = Merge(b, bead);
        }
    }
    return b;
}

// Each dot packs its centre in x and y, its radius in z and a noise salt in w, which gives each
// its own outline. A squash below 1 narrows the ring sideways, and shift moves it whole.
std::vector<eng::Vec4> Dots(eng::Random& rng, int count, float rMin, float rMax, float sizeMin, float sizeMax,
                            float squash = 1.0f, eng::Vec2 shift = {0.0f, 0.0f}) {
    std::vector<eng::Vec4> dots;
    for (int i = 0; i < count; ++i) {
        const float a = rng.Range(0.0f, k_TwoPi);
        const float r = rng.Range(rMin, rMax);
        dots.push_back({0.5f + shift.x + std::cos(a) * r * squash, 0.5f + shift.y + std::sin(a) * r,
                        rng.Range(sizeMin, sizeMax), rng.Range(0.0f, 1.0f)});
    }
    return dots;
}

}  // namespace

std::shared_ptr<eng::Texture2D> MakeDropSheet() {
    const int size = 2 * k_DropCellPixels;
    std::vector<eng::Color32> pixels(static_cast<size_t>(size * size));
    const TileNoise noise(0xD809u, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int cell = (y / k_DropCellPixels) * 2 + x / k_DropCellPixels;
            const float u = (static_cast<float>(x % k_DropCellPixels) + 0.5f) / k_DropCellPixels;
            // Rows count downwards while v points up, hence the flip. The half texel samples at
            // texel centres.
            const float v = 1.0f - (static_cast<float>(y % k_DropCellPixels) + 0.5f) / k_DropCellPixels;
            float dx = u - 0.5f;
            float dy = v - 0.5f;
            float radius = 0.38f;
            if (cell == 1) {
                dy *= 0.7f;  // drawn out: a drop in flight
                radius = 0.3f;
            }
            if (cell == 2) {
                // Two drops about to part.
                const float d2 = std::sqrt((dx + 0.12f) * (dx + 0.12f) + (dy + 0.1f) * (dy + 0.1f));
                const float d1 = std::sqrt((dx - 0.08f) * (dx - 0.08f) + (dy - 0.06f) * (dy - 0.06f));
                radius = 0.3f;
                // The nearer drop wins. Scaling d2 by 1.25 shrinks the second drop's radius from
                // 0.3 to 0.24, and dy = 0 makes the distance taken below equal to this value.
                dx = std::min(d1, d2 * 1.25f);
                dy = 0.0f;
            }
            const float angle = std::atan2(dy, dx) / k_TwoPi + 0.5f;
            if (cell == 3) radius *= 0.85f + 0.3f * noise.At(angle, 0.5f, 3);
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distance to the nearest cell border. The outermost texels lie at 0.5 / 64 = 0.0078,
            // below 0.01, so their alpha is 0 and filtering picks up no neighbouring shape.
            const float edge = std::min({u, v, 1.0f - u, 1.0f - v});
            const float cover = (1.0f - Smooth(radius * 0.75f, radius, d)) * Smooth(0.01f, 0.05f, edge);
            // A bright spot up and to the left, where a wet drop catches the light.
            const float spot =
                1.0f - Smooth(0.0f, 0.16f, std::sqrt((u - 0.4f) * (u - 0.4f) + (v - 0.62f) * (v - 0.62f)));
            const float shade = 0.72f + 0.28f * spot;
            pixels[static_cast<size_t>(y * size + x)] = {Byte(shade), Byte(shade), Byte(shade), Byte(cover)};
        }
    }
    auto texture = eng::Texture2D::Create(size, size, true);
    texture->SetPixels(pixels);
    texture->SetWrap(eng::WrapMode::Clamp);
    return texture;
}

std::shared_ptr<eng::Texture2D> MakeBloodAtlas() {
    const int size = 4 * k_AtlasCellPixels;
    std::vector<eng::Color32> pixels(static_cast<size_t>(size * size));
    for (int cell = 0; cell < 16; ++cell) {
        const TileNoise noise(0xB100Du + static_cast<uint32_t>(cell) * 7919u, 5);
        eng::Random rng(0xA71A5ull + static_cast<uint64_t>(cell) * 104729ull);
        std::vector<eng::Vec4> dots;
        if (cell >= 4 && cell < 8) dots = Dots(rng, 14, 0.18f, 0.46f, 0.006f, 0.028f);
        if (cell >= 8 && cell < 12) dots = Dots(rng, 7, 0.15f, 0.3f, 0.006f, 0.02f, 0.6f, {0.0f, 0.25f});
        if (cell >= 12) dots = Dots(rng, 90, 0.0f, 0.44f, 0.004f, 0.016f);
        if (cell >= 12) {
            // Finer and sparser towards the rim.
            for (eng::Vec4& dot : dots) {
                // A dot in the middle keeps its size, one at 0.22 keeps 0.7 of it and one at the
                // rim, 0.44, keeps 0.4.
                const float r = std::sqrt((dot.x - 0.5f) * (dot.x - 0.5f) + (dot.y - 0.5f) * (dot.y - 0.5f));
                dot.z *= 1.0f - 0.6f * r / 0.44f;
            }
        }
        // Drawn after the dots from the same generator, so changing a dot count or the draws in
        // Dots also changes how the drips lean.
        const float lean = rng.Range(-0.05f, 0.05f);
        const int ox = (cell % 4) * k_AtlasCellPixels;
        const int oy = (cell / 4) * k_AtlasCellPixels;
        for (int y = 0; y < k_AtlasCellPixels; ++y) {
            for (int x = 0; x < k_AtlasCellPixels; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / k_AtlasCellPixels;
                const float v = 1.0f - (static_cast<float>(y) + 0.5f) / k_AtlasCellPixels;
                Blood b;
                if (cell < 4)
                    b = PoolCell(u, v, noise, rng);
                else if (cell < 8)
                    b = SplatCell(u, v, noise, dots);
                else if (cell < 12)
                    b = StreakCell(u, v, noise, dots);
                else if (cell < 14)
                    b = SprayCell(u, v, dots, noise);
                else
                    b = DripCell(u, v, noise, lean);
                // Nothing bleeds into the neighbouring cells.
                const float border = Smooth(0.01f, 0.04f, std::min({u, v, 1.0f - u, 1.0f - v}));
                pixels[static_cast<size_t>((oy + y) * size + ox + x)] = {Byte(b.thick), Byte(b.order), 0,
                                                                         Byte(b.cover * border)};
            }
        }
    }
    auto texture = eng::Texture2D::Create(size, size, false);
    texture->SetPixels(pixels);
    texture->SetWrap(eng::WrapMode::Clamp);
    return texture;
}

}  // namespace qm
