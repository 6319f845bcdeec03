/*
 * Builds materials and derives depth writing and the queue from the blend mode. SetBlend
 * overwrites an earlier SetDepthWrite, so call that afterwards; a queue set by hand stays.
 */
#include "engine/render/Material.h"

namespace eng {

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : m_Shader(std::move(shader)), m_Name(std::move(name)) {}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    return Create(Shader::Find(shaderName), std::string(shaderName));
}

void Material::SetBlend(BlendMode blend) {
    m_Blend = blend;
    m_DepthWrite = blend == BlendMode::Opaque;
}

int Material::RenderQueue() const {
    if (m_Queue >= 0) return m_Queue;
    return m_Blend == BlendMode::Opaque ? k_QueueGeometry : k_QueueTransparent;
}

}  // namespace eng
