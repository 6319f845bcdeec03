// Put in front of every scene shader by the engine: what the camera, the sun, the shadow map, the
// point lights and the sky give, the vertex inputs, and the lighting the lit shaders share.
// Keep to what OpenGL ES 3.0 also has.

uniform mat4 qm_ViewProj;
uniform vec3 qm_CameraPos;
uniform vec3 qm_SunDir;    // the way the sunlight travels
uniform vec3 qm_SunColor;  // linear, times intensity
uniform mat4 qm_ShadowMatrix;
uniform float qm_ShadowStrength;  // 0 when this object takes no shadow
uniform highp sampler2DShadow qm_ShadowMap;
uniform vec3 qm_AmbientSky;
uniform vec3 qm_AmbientGround;
uniform int qm_PointCount;
uniform vec4 qm_PointPos[8];    // xyz position, w range (m)
uniform vec4 qm_PointColor[8];  // linear, times intensity

// Vertex colours are stored as sRGB bytes; lighting and blending work in linear light.
vec3 qm_DecodeSrgb(vec3 c) {
    return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, vec3(lessThanEqual(c, vec3(0.04045))));
}

#ifdef VERTEX
layout(location = 0) in vec3 qm_Position;
layout(location = 1) in vec3 qm_Normal;
layout(location = 2) in vec2 qm_UV;
layout(location = 3) in vec4 qm_Color;
layout(location = 4) in mat4 qm_Model;

vec3 qm_WorldNormal(vec3 n) { return normalize(transpose(inverse(mat3(qm_Model))) * n); }

// The unit direction across a ribbon or stretched quad of direction `along`, turned to face the
// camera. Seen straight along its length it has no sideways direction; any will do.
vec3 qm_FacingSide(vec3 along, vec3 toCamera) {
    vec3 side = cross(along, toCamera);
    float len = length(side);
    return len > 1e-9 ? side / len : vec3(0.0, 1.0, 0.0);
}
#endif

#ifdef FRAGMENT
// 1 lit, 0 in full shadow; four compared taps soften the edge.
float qm_SunVisibility(vec3 worldPos, vec3 normal) {
    if (qm_ShadowStrength <= 0.0) return 1.0;
    vec4 p = qm_ShadowMatrix * vec4(worldPos + normal * 0.02, 1.0);
    vec3 q = p.xyz / p.w;
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0 || q.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(qm_ShadowMap, 0));
    float bias = 0.002;
    float lit = 0.0;
    lit += texture(qm_ShadowMap, vec3(q.xy + vec2(-0.5, -0.5) * texel, q.z - bias));
    lit += texture(qm_ShadowMap, vec3(q.xy + vec2(0.5, -0.5) * texel, q.z - bias));
    lit += texture(qm_ShadowMap, vec3(q.xy + vec2(-0.5, 0.5) * texel, q.z - bias));
    lit += texture(qm_ShadowMap, vec3(q.xy + vec2(0.5, 0.5) * texel, q.z - bias));
    return mix(1.0, lit * 0.25, qm_ShadowStrength);
}

vec3 qm_Ambient(vec3 normal) { return mix(qm_AmbientGround, qm_AmbientSky, normal.y * 0.5 + 0.5); }

// Diffuse light with a soft highlight whose tightness follows smoothness (0..1).
vec3 qm_Lighting(vec3 albedo, vec3 worldPos, vec3 normal, float smoothness) {
    vec3 view = normalize(qm_CameraPos - worldPos);
    float power = exp2(smoothness * 10.0 + 1.0);
    float specular = smoothness * 0.25;
    vec3 toSun = -normalize(qm_SunDir);
    float nl = max(dot(normal, toSun), 0.0);
    vec3 h = normalize(toSun + view);
    vec3 sun = qm_SunColor * qm_SunVisibility(worldPos, normal) *
               (albedo * nl + specular * pow(max(dot(normal, h), 0.0), power) * step(0.0, nl));
    vec3 points = vec3(0.0);
    for (int i = 0; i < qm_PointCount; ++i) {
        vec3 d = qm_PointPos[i].xyz - worldPos;
        float range = qm_PointPos[i].w;
        float fade = clamp(1.0 - dot(d, d) / (range * range), 0.0, 1.0);
        vec3 l = normalize(d);
        points += qm_PointColor[i].rgb * fade * fade * max(dot(normal, l), 0.0) * albedo;
    }
    return albedo * qm_Ambient(normal) + sun + points;
}
#endif
