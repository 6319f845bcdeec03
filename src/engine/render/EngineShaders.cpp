#include "engine/render/EngineShaders.h"

namespace eng::detail {

const char* const k_DepthVertex = R"(#version 330 core
layout(location = 0) in vec3 qm_Position;
layout(location = 4) in mat4 qm_Model;
uniform mat4 qm_ViewProj;
void main() { gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0)); }
)";

const char* const k_DepthFragment = R"(#version 330 core
precision highp float;
void main() {}
)";

// One triangle over the whole picture; no vertex buffer needed.
const char* const k_ToneVertex = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Linear light in, sRGB-encoded bytes out. With post-processing the light is exposed and rolled off
// by a filmic curve; without it the light is only clamped.
const char* const k_ToneFragment = R"(#version 330 core
precision highp float;
uniform sampler2D qm_Source;
uniform float qm_Exposure;
uniform int qm_ToneMap;
out vec4 qm_FragColor;
vec3 Filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 Encode(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}
void main() {
    vec4 hdr = texelFetch(qm_Source, ivec2(gl_FragCoord.xy), 0);
    vec3 c = max(hdr.rgb, vec3(0.0));
    c = qm_ToneMap != 0 ? Filmic(c * qm_Exposure) : clamp(c, 0.0, 1.0);
    qm_FragColor = vec4(Encode(c), clamp(hdr.a, 0.0, 1.0));
}
)";

}  // namespace eng::detail
