#pragma once
// A linked shader program and what the draw needs to feed it. Engine internal.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::detail {

// Texture unit of the sun's shadow map; the material's textures take the units below it.
inline constexpr int k_ShadowUnit = 15;
inline constexpr int k_MaxPointLights = 8;

struct ProgramUniform {
    GLint location = -1;
    GLenum type = GL_FLOAT;
    int propertyId = -1;
    int textureUnit = -1;
};

struct EngineUniforms {
    GLint viewProjection = -1;
    GLint cameraPosition = -1;
    GLint sunDirection = -1;
    GLint sunColor = -1;
    GLint shadowMatrix = -1;
    GLint shadowStrength = -1;
    GLint shadowMap = -1;
    GLint ambientSky = -1;
    GLint ambientGround = -1;
    GLint pointCount = -1;
    GLint pointPosition = -1;
    GLint pointColor = -1;
};

struct GpuProgram {
    ~GpuProgram();
    GLuint program = 0;
    uint64_t generation = 0;
    std::vector<ProgramUniform> properties;  // material-facing uniforms, samplers included
    EngineUniforms engine;
    uint64_t frameStamp = 0;  // the per-camera values were last sent for this stamp
};

// Compiles and links the two stages; nothing, with the log written, when either fails.
std::unique_ptr<GpuProgram> BuildProgram(const std::string& name, const std::string& vertex,
                                         const std::string& fragment);

}  // namespace eng::detail
