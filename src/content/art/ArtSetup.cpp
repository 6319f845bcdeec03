/*
 * Paints square textures by calling a colour function once per pixel, and makes lit materials that
 * can carry them.
 */
#include "content/art/ArtSetup.h"

#include <cmath>
#include <vector>

#include "engine/math/Scalar.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace qm {

std::shared_ptr<eng::Texture2D> PaintTexture(int size, const std::function<eng::Vec3(float u, float v)>& colour) {
    std::vector<eng::Color32> pixels(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half puts the sample at the pixel's middle: with a size of 4, u is 0.125, 0.375,
            // 0.625 and 0.875, never 0 or 1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const eng::Vec3 c = colour(u, v);
            // Clamping first keeps a colour outside 0..1 from wrapping round in the byte: 1.2
            // gives 255, and 0.5 gives 127.5, rounded to 128.
            auto byte = [](float f) { return static_cast<uint8_t>(std::lround(eng::Clamp01(f) * 255.0f)); };
            pixels[static_cast<size_t>(y * size + x)] = {byte(c.x), byte(c.y), byte(c.z), 255};
        }
    }
    auto texture = eng::Texture2D::Create(size, size, true);
    texture->SetPixels(pixels);
    // These settings suit a tiling picture; a caller may replace them afterwards, as the tissue
    // atlas does.
    texture->SetFilter(eng::FilterMode::Trilinear);
    texture->SetWrap(eng::WrapMode::Repeat);
    return texture;
}

std::shared_ptr<eng::Material> LitMaterial(const std::string& name, const std::shared_ptr<eng::Texture2D>& texture,
                                           eng::Color tint, float smoothness) {
    auto material = eng::Material::Create(eng::Shader::Find("Lit"), name);
    if (texture) material->SetTexture("_BaseMap", texture);
    material->SetColor("_BaseColor", tint);
    material->SetFloat("_Smoothness", smoothness);
    return material;
}

}  // namespace qm
