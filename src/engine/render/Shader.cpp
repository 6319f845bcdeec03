/*
 * Loads shader text by name, reads the directives in its comments and builds a program from it on
 * first use. Find caches shaders in a process-wide library that also holds the global properties;
 * a process reset empties both. The constructor only parses text, so a shader can exist without a
 * graphics context. Program() does the graphics work: it joins the version line, the instancing
 * declarations, the common text and the source with its includes, once per stage, and keeps the
 * result for the current context generation.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "engine/render/GlContext.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GpuProgram.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"

namespace eng {

namespace {

struct ShaderLibrary {
    // std::less<> lets Find look up a string_view without building a string first.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
    PropertySet globals;
};

ShaderLibrary& Library() {
    static ShaderLibrary library;
    return library;
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset([] {
        // Shaders still held elsewhere live on, but a later Find reads the resource again and
        // makes a new object.
        Library().byName.clear();
        Library().globals.Clear();
    });
    return true;
}();

// The declarations that make one instanced draw read its per-object values from vertex inputs.
std::string InstancingPreamble(const std::vector<int>& instanced, bool vertexStage) {
    std::string text;
    std::string pass;
    // For a single property P the vertex stage gets the input qm_InstanceValue0, the output
    // qm_Instance0 and P defined as the input; the fragment stage gets the matching flat input and
    // P defined as that. Shader code can thus use the plain name in both stages. The index also
    // sets the attribute location, so the order of the list decides which vertex input carries
    // which property.
    for (size_t i = 0; i < instanced.size(); ++i) {
        const std::string& name = PropertyName(instanced[i]);
        if (vertexStage) {
            text +=
                fmt::format("layout(location = {}) in vec4 qm_InstanceValue{};\n", detail::k_AttrInstanceValue + i, i);
            text += fmt::format("flat out vec4 qm_Instance{};\n", i);
            text += fmt::format("#define {} qm_InstanceValue{}\n", name, i);
            pass += fmt::format(" qm_Instance{0} = qm_InstanceValue{0};", i);
        } else {
            text += fmt::format("flat in vec4 qm_Instance{};\n#define {} qm_Instance{}\n", i, name, i);
        }
    }
    // Defined even when the list is empty, so a vertex shader can use the macro whether or not it
    // has instanced properties. It copies the inputs to the outputs that the fragment stage reads.
    if (vertexStage) text += "#define QM_PASS_INSTANCED()" + pass + "\n";
    return text;
}

// The text with each "// @include Name" line replaced by the text of shaders/Name.glsl, between
// #line marks so that compile errors still name the right line: string 1 is the shader, 2 on the
// pieces in their order. A piece's own @include lines are left as they stand. Nothing (with an
// error) when a piece is missing.
std::optional<std::string> WithIncludes(const std::string& shader, const std::string& source) {
    std::istringstream lines(source);
    std::string out;
    std::string line;
    int number = 0;
    int piece = 1;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string slashes;
        std::string directive;
        std::string name;
        words >> slashes >> directive >> name;
        // The line is split at blanks, so indentation does not matter, but "//@include" without a
        // blank is one word and stays an ordinary comment.
        if (slashes != "//" || directive != "@include" || name.empty()) {
            out += line;
            out += '\n';
            continue;
        }
        const std::optional<std::string> text = ReadResourceText(fmt::format("shaders/{}.glsl", name));
        if (!text) {
            LogError("Shader '{}': the piece '{}' it includes at line {} is missing", shader, name, number);
            return std::nullopt;
        }
        out += fmt::format("#line 1 {}\n{}\n#line {} 1\n", ++piece, *text, number + 1);
    }
    return out;
}

}  // namespace

Shader::Shader(std::string name, std::string source) : m_Name(std::move(name)), m_Source(std::move(source)) {
    ParseDirectives();
}

Shader::~Shader() = default;

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    ShaderLibrary& library = Library();
    const auto found = library.byName.find(name);
    if (found != library.byName.end()) return found->second;
    const std::optional<std::string> text = ReadResourceText(fmt::format("shaders/{}.glsl", name));
    if (!text) {
        // A failed lookup is not cached, so the next Find for this name tries the resource again
        // and logs again.
        LogError("Shader '{}' not found", name);
        return nullptr;
    }
    auto shader = std::make_shared<Shader>(std::string(name), *text);
    library.byName.emplace(std::string(name), shader);
    return shader;
}

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string source) {
    // This shader does not enter the library: Find does not return it, and two calls with one name
    // give two separate shaders.
    return std::make_shared<Shader>(std::move(name), std::move(source));
}

void Shader::ParseDirectives() {
    // Only the shader's own text is read, before includes are put in, so directives inside an
    // included piece do not count.
    std::istringstream lines(m_Source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string slashes;
        std::string directive;
        words >> slashes >> directive;
        if (slashes != "//") continue;
        if (directive == "@instanced") {
            std::string property;
            while (words >> property) {
                if (m_Instanced.size() >= static_cast<size_t>(detail::k_MaxInstancedValues)) {
                    LogWarning("Shader '{}': at most {} instanced properties, '{}' ignored", m_Name,
                               detail::k_MaxInstancedValues, property);
                    // Goes on to the next word instead of stopping, so that each property over the
                    // limit gets its own warning.
                    continue;
                }
                m_Instanced.push_back(PropertyToId(property));
            }
        } else if (directive == "@default") {
            std::string property;
            Vec4 value{0.0f};
            words >> property;
            int n = 0;
            while (n < 4 && words >> value[n]) ++n;
            // One number makes a float and other counts make a vector padded with zeros: "@default
            // P 1 0.5" stores (1, 0.5, 0, 0).
            if (n == 1) {
                m_Defaults.SetFloat(property, value.x);
            } else {
                m_Defaults.SetVector(property, value);
            }
        }
    }
}

bool Shader::IsInstanced(int propertyId) const {
    return std::find(m_Instanced.begin(), m_Instanced.end(), propertyId) != m_Instanced.end();
}

detail::GpuProgram* Shader::Program() {
    const uint64_t generation = GlContext::Generation();
    // Having no context is not recorded as a failure, so the build is tried once a context exists.
    if (generation == 0) return nullptr;
    // A program belongs to the context generation it was built in; after a change of context it no
    // longer matches and is built again below.
    if (m_Program && m_Program->generation == generation) return m_Program.get();
    // A failure is remembered for its generation, so a broken shader is not rebuilt and logged at
    // each call, while a new context gives it another try.
    if (m_Failed && m_FailedGeneration == generation) return nullptr;
    const std::optional<std::string> common = ReadResourceText("shaders/Common.glsl");
    if (!common) {
        LogError("Shader '{}': the engine's shaders/Common.glsl is missing", m_Name);
        m_Failed = true;
        m_FailedGeneration = generation;
        return nullptr;
    }
    const std::optional<std::string> source = WithIncludes(m_Name, m_Source);
    if (!source) {
        m_Failed = true;
        m_FailedGeneration = generation;
        return nullptr;
    }
    // GLSL wants #version ahead of everything else. The instancing defines follow before the
    // common text and the source, so that they take effect in both.
    const std::string head = "#version 330 core\nprecision highp float;\nprecision highp int;\n";
    const std::string vertex =
        head + "#define VERTEX 1\n" + InstancingPreamble(m_Instanced, true) + *common + "#line 1 1\n" + *source;
    const std::string fragment =
        head + "#define FRAGMENT 1\n" + InstancingPreamble(m_Instanced, false) + *common + "#line 1 1\n" + *source;
    m_Program = detail::BuildProgram(m_Name, vertex, fragment);
    m_Failed = m_Program == nullptr;
    m_FailedGeneration = generation;
    return m_Program.get();
}

void Shader::SetGlobalFloat(std::string_view name, float value) { Library().globals.SetFloat(name, value); }
void Shader::SetGlobalVector(std::string_view name, Vec4 value) { Library().globals.SetVector(name, value); }
void Shader::SetGlobalColor(std::string_view name, Color value) { Library().globals.SetColor(name, value); }
void Shader::SetGlobalMatrix(std::string_view name, const Mat4& value) { Library().globals.SetMatrix(name, value); }
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Library().globals.SetTexture(name, std::move(texture));
}
const PropertySet& Shader::Globals() { return Library().globals; }

}  // namespace eng
