// The light blood and flesh are drawn in, included by their shaders: the scene's sun and sky as
// the gore hub hands them on (_QMLightDir toward the light; _QMLightColor and _QMSkyColor linear).

#ifdef FRAGMENT
uniform vec4 _QMLightDir;
uniform vec4 _QMLightColor;
uniform vec4 _QMSkyColor;

// Where no gore hub has handed its light on, the scene's sun and sky stand in for it.
bool qm_GoreLightSet() { return dot(_QMLightDir.xyz, _QMLightDir.xyz) > 0.0; }
vec3 qm_GoreToLight() {
    if (qm_GoreLightSet()) return normalize(_QMLightDir.xyz);
    return dot(qm_SunDir, qm_SunDir) > 0.0 ? -normalize(qm_SunDir) : vec3(0.0, 1.0, 0.0);
}
vec3 qm_GoreLightColor() { return qm_GoreLightSet() ? _QMLightColor.rgb : qm_SunColor; }
vec3 qm_GoreSkyColor() { return qm_GoreLightSet() ? _QMSkyColor.rgb : qm_AmbientSky; }

// The share of the light that reaches normal n, its edge wrapped `wrap` past the terminator (0 a
// hard edge): thin, wet tissue is never wholly dark on its shaded side.
float qm_GoreDiffuse(vec3 n, float wrap) { return clamp((dot(n, qm_GoreToLight()) + wrap) / (1.0 + wrap), 0.0, 1.0); }

// The light's highlight on normal n at worldPos seen from the camera; `power` is its tightness.
vec3 qm_GoreShine(vec3 n, vec3 worldPos, float power) {
    vec3 h = normalize(qm_GoreToLight() + normalize(qm_CameraPos - worldPos));
    return qm_GoreLightColor() * pow(max(dot(n, h), 0.0), power);
}

// Albedo under `sky` of the sky's light and `diffuse` of the light's.
vec3 qm_GoreLit(vec3 albedo, float sky, float diffuse) {
    return albedo * (qm_GoreSkyColor() * sky + qm_GoreLightColor() * diffuse);
}
#endif
