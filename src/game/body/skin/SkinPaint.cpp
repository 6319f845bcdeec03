/*
 * Decides whether a material is plain enough to be replaced by vertex paint, and makes the painted
 * meshes. PaintOf gives the colour for one slot, and PaintedCopy puts a list of such colours on a
 * copy of the mesh, one per submesh. The copies are shared through a list guarded by a lock, which
 * holds weak references and so keeps no mesh alive itself.
 */
#include "game/body/skin/SkinPaint.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"

namespace qm {
namespace {

constexpr const char* k_PlainShader = "Lit";
constexpr const char* k_PaintedShader = "LitPainted";
constexpr const char* k_BaseColor = "_BaseColor";
constexpr const char* k_Smoothness = "_Smoothness";

uint8_t Byte(float unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f)); }

// The painted copies alive, each with the mesh it was made from; a dead entry is made again.
struct PaintedEntry {
    std::weak_ptr<eng::Mesh> source;
    std::weak_ptr<eng::Mesh> painted;
    std::vector<eng::Color32> paint;
};

}  // namespace

std::optional<eng::Color32> PaintOf(const eng::Material& material) {
    const std::shared_ptr<eng::Shader>& shader = material.GetShader();
    if (!shader || shader->Name() != k_PlainShader) return std::nullopt;
    // The painted material has one render state for all the slots moved onto it, so a slot with a
    // different state would be drawn wrongly there.
    if (material.Blend() != eng::BlendMode::Opaque || material.Cull() != eng::CullMode::Back ||
        !material.DepthWrite() || !material.DepthTest() || material.RenderQueue() != eng::k_QueueGeometry) {
        return std::nullopt;
    }
    const int colorId = eng::PropertyToId(k_BaseColor);
    const int smoothId = eng::PropertyToId(k_Smoothness);
    // Any other property set on the material, such as a texture, cannot be carried by a colour, so
    // the slot keeps its material.
    for (const eng::PropertyValue& value : material.Values()) {
        if (value.id == colorId && value.type == eng::PropertyType::Color) continue;
        if (value.id == smoothId && value.type == eng::PropertyType::Float) continue;
        return std::nullopt;
    }
    const eng::Color color = material.Has(colorId) ? material.GetColor(colorId) : eng::Color::White();
    const float smoothness =
        material.Has(smoothId) ? material.GetFloat(smoothId) : shader->Defaults().GetFloat(smoothId);
    return eng::Color32{Byte(color.r), Byte(color.g), Byte(color.b), Byte(smoothness)};
}

std::shared_ptr<eng::Material> PaintedMaterial() { return eng::Material::Create(k_PaintedShader); }

std::shared_ptr<eng::Mesh> PaintedCopy(const std::shared_ptr<eng::Mesh>& mesh, std::span<const eng::Color32> paint) {
    static std::mutex s_Lock;
    static std::vector<PaintedEntry> s_Painted;
    // Held through the copying, so two threads asking for the same paint cannot both make a mesh.
    const std::lock_guard<std::mutex> hold(s_Lock);
    std::erase_if(s_Painted, [](const PaintedEntry& e) { return e.source.expired() || e.painted.expired(); });
    for (const PaintedEntry& entry : s_Painted) {
        // The same mesh with other colours gets a copy of its own.
        if (entry.source.lock() == mesh &&
            std::equal(entry.paint.begin(), entry.paint.end(), paint.begin(), paint.end())) {
            return entry.painted.lock();
        }
    }
    auto painted = std::make_shared<eng::Mesh>(*mesh);
    painted->PaintSubMeshes(paint);
    s_Painted.push_back({mesh, painted, {paint.begin(), paint.end()}});
    return painted;
}

}  // namespace qm
