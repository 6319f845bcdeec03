#pragma once
// A material: a shader and the named values it is drawn with, how it blends, and where it falls in
// the order of drawing. Materials are shared by std::shared_ptr; a change shows on every renderer
// that uses the material (give one renderer a different look through a property block instead).

#include <memory>
#include <string>

#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

namespace eng {

enum class BlendMode : uint8_t {
    Opaque,         // no blending, writes depth
    Alpha,          // straight alpha over what is behind
    Premultiplied,  // colour already multiplied by alpha
    Additive,       // adds light, for glows and sparks
};
enum class CullMode : uint8_t { Back, Front, Off };

// Render queues: lower draws first. Opaque queues (below k_QueueTransparent) are sorted front to back
// for speed, transparent ones back to front for correctness.
inline constexpr int k_QueueBackground = 1000;
inline constexpr int k_QueueGeometry = 2000;
inline constexpr int k_QueueAlphaTest = 2450;
inline constexpr int k_QueueTransparent = 3000;
inline constexpr int k_QueueOverlay = 4000;

class Material : public PropertySet {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = "Material");
    // A copy with the same shader, values and state, to change apart from the original.
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader, std::string name = "Material") {
        return std::make_shared<Material>(std::move(shader), std::move(name));
    }
    // With a shader found by name ("Lit", "Unlit", ...).
    static std::shared_ptr<Material> Create(std::string_view shaderName);

    const std::string& Name() const { return m_Name; }
    const std::shared_ptr<Shader>& GetShader() const { return m_Shader; }
    void SetShader(std::shared_ptr<Shader> shader) { m_Shader = std::move(shader); }

    BlendMode Blend() const { return m_Blend; }
    // Blending also picks the usual depth writing (on only for opaque) and, unless a queue was set,
    // the queue (geometry or transparent).
    void SetBlend(BlendMode blend);
    bool IsTransparent() const { return RenderQueue() >= k_QueueTransparent; }
    int RenderQueue() const;
    // A queue of its own; -1 goes back to the one the blending implies.
    void SetRenderQueue(int queue) { m_Queue = queue; }
    bool DepthWrite() const { return m_DepthWrite; }
    void SetDepthWrite(bool write) { m_DepthWrite = write; }
    bool DepthTest() const { return m_DepthTest; }
    void SetDepthTest(bool test) { m_DepthTest = test; }
    CullMode Cull() const { return m_Cull; }
    void SetCull(CullMode cull) { m_Cull = cull; }
    // Whether objects with this material may be drawn many to a call (on by default).
    bool Instancing() const { return m_Instancing; }
    void SetInstancing(bool on) { m_Instancing = on; }

private:
    std::shared_ptr<Shader> m_Shader;
    std::string m_Name;
    BlendMode m_Blend = BlendMode::Opaque;
    CullMode m_Cull = CullMode::Back;
    int m_Queue = -1;
    bool m_DepthWrite = true;
    bool m_DepthTest = true;
    bool m_Instancing = true;
};

}  // namespace eng
