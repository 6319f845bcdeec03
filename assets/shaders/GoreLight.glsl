// The light blood and flesh are drawn in, included by their shaders: the scene's sun and sky as
// the gore hub hands them on (_QMLightDir toward the light; _QMLightColor and _QMSkyColor linear).

#ifdef FRAGMENT
uniform vec4 _QMLightDir;
uniform vec4 _QMLightColor;
uniform vec4 _QMSkyColor;

// The share of the light that reaches normal n, its edge wrapped `wrap` past the terminator (0 a
// hard edge): thin, wet tissue is never wholly dark on its shaded side.
float qm_GoreDiffuse(vec3 n, float wrap) {
    return clamp((dot(n, normalize(_QMLightDir.xyz)) + wrap) / (1.0 + wrap), 0.0, 1.0);
}

// The light's highlight on normal n at worldPos seen from the camera; `power` is its tightness.
vec3 qm_GoreShine(vec3 n, vec3 worldPos, float power) {
    vec3 h = normalize(normalize(_QMLightDir.xyz) + normalize(qm_CameraPos - worldPos));
    return _QMLightColor.rgb * pow(max(dot(n, h), 0.0), power);
}

// Albedo under `sky` of the sky's light and `diffuse` of the light's.
vec3 qm_GoreLit(vec3 albedo, float sky, float diffuse) {
    return albedo * (_QMSkyColor.rgb * sky + _QMLightColor.rgb * diffuse);
}
#endif
