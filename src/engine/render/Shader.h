#pragma once
// A shader: GLSL text compiled for both stages, found by name under the assets' shaders/ folder
// ("Lit" is shaders/Lit.glsl) or given as text. The engine puts its own declarations (camera, sun,
// shadows, point lights, ambient, vertex inputs, the object's matrix `qm_Model`) in front of the
// text, which keeps to what OpenGL ES 3.0 also offers.
//
// Directives in the text:
//   // @instanced _BaseColor _Cell   up to four vec4 properties that may differ between the objects of
//                                    one instanced draw; the vertex stage calls QM_PASS_INSTANCED()
//   // @default _BaseColor 1 1 1 1   the value of a property that nothing sets
//   // @include GoreLight            the text of shaders/GoreLight.glsl in place of the line, for
//                                    pieces that several shaders share (one level deep; a piece's
//                                    own directives are not read)
//
// Global shader values are read by every shader that declares them, unless a material or a
// property block sets the same name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ShaderProperties.h"

namespace eng {

namespace detail {
struct GpuProgram;
}

class Shader {
public:
    Shader(std::string name, std::string source);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // The shader of that name, loaded once from shaders/<name>.glsl; nothing (with an error) when
    // the file is missing. A shader that fails to compile logs its errors and draws nothing.
    static std::shared_ptr<Shader> Find(std::string_view name);
    static std::shared_ptr<Shader> FromSource(std::string name, std::string source);

    const std::string& Name() const { return m_Name; }
    const std::string& Source() const { return m_Source; }
    // Property ids that travel per instance, in the order of the directive.
    const std::vector<int>& InstancedProperties() const { return m_Instanced; }
    bool IsInstanced(int propertyId) const;
    // Values of the @default directives.
    const PropertySet& Defaults() const { return m_Defaults; }

    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, Vec4 value);
    static void SetGlobalColor(std::string_view name, Color value);
    static void SetGlobalMatrix(std::string_view name, const Mat4& value);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    static const PropertySet& Globals();

    // Engine internal: the compiled program, or nothing when it does not compile.
    detail::GpuProgram* Program();

private:
    void ParseDirectives();

    std::string m_Name;
    std::string m_Source;
    std::vector<int> m_Instanced;
    PropertySet m_Defaults;
    std::unique_ptr<detail::GpuProgram> m_Program;
    bool m_Failed = false;
    uint64_t m_FailedGeneration = 0;
};

}  // namespace eng
