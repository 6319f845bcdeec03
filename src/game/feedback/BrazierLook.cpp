// The textures and materials of a brazier's fire, drawn in code so that no picture file is needed.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/Scalar.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "game/feedback/BrazierFire.h"

namespace qm {
namespace {

constexpr int k_FlameTextureSize = 64;  // px

// A tongue of flame: round at the bottom, narrowing to a point at the top, dense in its lower core
// and fading softly to its edge, so that overlapping particles read as one body of fire.
std::shared_ptr<eng::Texture2D> FlameTexture() {
    constexpr int n = k_FlameTextureSize;
    auto texture = eng::Texture2D::Create(n, n, true);
    std::vector<eng::Color32> pixels(static_cast<size_t>(n * n));
    for (int row = 0; row < n; ++row) {
        // Rows run from the top of the picture; the flame's base is at the bottom.
        const float y = 1.0f - (static_cast<float>(row) + 0.5f) / static_cast<float>(n);
        for (int col = 0; col < n; ++col) {
            const float x = (static_cast<float>(col) + 0.5f) / static_cast<float>(n) * 2.0f - 1.0f;
            // Half width of the tongue at this height: full at a third of the way up, nothing at the tip.
            const float up = (y - 0.32f) / 0.68f;
            const float width = up <= 0.0f
                                    ? std::sqrt(std::max(0.0f, 1.0f - (up * 0.68f / 0.32f) * (up * 0.68f / 0.32f)))
                                    : std::pow(1.0f - up, 0.8f);
            const float half = 0.78f * width;
            const float across = half > 1e-4f ? std::fabs(x) / half : 2.0f;
            const float edge = eng::Clamp01(1.0f - across);
            float alpha = edge * edge * (3.0f - 2.0f * edge);
            // Denser low in the flame, thinner towards the tip.
            alpha *= 0.55f + 0.45f * eng::Clamp01(1.0f - y * 1.2f);
            pixels[static_cast<size_t>(row * n + col)] = {
                255, 255, 255, static_cast<uint8_t>(std::lround(eng::Clamp01(alpha) * 255.0f))};
        }
    }
    texture->SetPixels(pixels);
    texture->SetWrap(eng::WrapMode::Clamp);
    return texture;
}

}  // namespace

std::shared_ptr<eng::Material> BrazierFire::MakeFlameMaterial() {
    auto material = eng::Material::Create("Particle");
    material->SetBlend(eng::BlendMode::Additive);
    material->SetTexture("_BaseMap", FlameTexture());
    return material;
}

std::shared_ptr<eng::Material> BrazierFire::MakeSmokeMaterial() {
    auto material = eng::Material::Create("Particle");
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetTexture("_BaseMap", eng::SoftDotTexture(64));
    return material;
}

}  // namespace qm
