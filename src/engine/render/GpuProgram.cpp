/*
 * Builds a linked program from two shader texts and records where its inputs live. BuildProgram
 * compiles both stages, links them and passes the result to FindUniforms, which separates the
 * engine's uniforms, looked up by fixed names, from the material's, gathered from the program's
 * active list. A stage or link that fails is logged and gives null. The context must be current
 * throughout.
 */
#include "engine/render/GpuProgram.h"

#include <cstring>

#include "engine/render/GlContext.h"
#include "engine/render/ShaderProperties.h"
#include "engine/system/Log.h"

namespace eng::detail {

namespace {

// Returns 0 on failure, a number GL never gives to a shader, so callers can test the result
// directly.
GLuint CompileStage(const std::string& name, GLenum stage, const std::string& text) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    LogError("Shader '{}' ({} stage) does not compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
             log);
    glDeleteShader(shader);
    return 0;
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW; }

void FindUniforms(GpuProgram& built) {
    const GLuint program = built.program;
    EngineUniforms& e = built.engine;
    // A uniform the linked program does not use yields -1, a location that glUniform calls
    // silently ignore.
    e.viewProjection = glGetUniformLocation(program, "qm_ViewProj");
    e.cameraPosition = glGetUniformLocation(program, "qm_CameraPos");
    e.sunDirection = glGetUniformLocation(program, "qm_SunDir");
    e.sunColor = glGetUniformLocation(program, "qm_SunColor");
    e.shadowMatrix = glGetUniformLocation(program, "qm_ShadowMatrix");
    e.shadowStrength = glGetUniformLocation(program, "qm_ShadowStrength");
    e.shadowMap = glGetUniformLocation(program, "qm_ShadowMap");
    e.ambientSky = glGetUniformLocation(program, "qm_AmbientSky");
    e.ambientGround = glGetUniformLocation(program, "qm_AmbientGround");
    e.pointCount = glGetUniformLocation(program, "qm_PointCount");
    e.pointPosition = glGetUniformLocation(program, "qm_PointPos");
    e.pointColor = glGetUniformLocation(program, "qm_PointColor");

    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    // glUniform1i writes to the program in use, so this must come before any sampler is given its
    // unit.
    glUseProgram(program);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        if (std::strncmp(name, "qm_", 3) == 0 || std::strncmp(name, "gl_", 3) == 0) continue;
        if (size != 1) continue;  // arrays are the engine's own
        ProgramUniform uniform;
        uniform.location = glGetUniformLocation(program, name);
        uniform.type = type;
        uniform.propertyId = PropertyToId(name);
        if (IsSampler(type)) {
            // Material samplers get units 0 to 14; a sixteenth is left out of the properties, so
            // it cannot take the shadow map's unit.
            if (nextUnit >= k_ShadowUnit) continue;
            uniform.textureUnit = nextUnit++;
            glUniform1i(uniform.location, uniform.textureUnit);
        }
        built.properties.push_back(uniform);
    }
    // Without this the shadow sampler would stay at unit 0, where the first material texture sits.
    if (e.shadowMap >= 0) glUniform1i(e.shadowMap, k_ShadowUnit);
    glUseProgram(0);
}

}  // namespace

GpuProgram::~GpuProgram() {
    if (program && generation == GlContext::Generation()) glDeleteProgram(program);
}

std::unique_ptr<GpuProgram> BuildProgram(const std::string& name, const std::string& vertex,
                                         const std::string& fragment) {
    const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertex);
    const GLuint fs = vs ? CompileStage(name, GL_FRAGMENT_SHADER, fragment) : 0;
    if (!vs || !fs) {
        // The fragment stage is compiled only after the vertex stage succeeds, so on this path the
        // vertex shader is the only one that can need freeing.
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion, and frees it once the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        LogError("Shader '{}' does not link: {}", name, log);
        glDeleteProgram(program);
        return nullptr;
    }
    auto built = std::make_unique<GpuProgram>();
    built->program = program;
    built->generation = GlContext::Generation();
    FindUniforms(*built);
    return built;
}

}  // namespace eng::detail
