// Torn tissue (gib chunks and cut interiors): raw, wet and uneven, its texture atlas of tissue
// cells darkened in the hollows and glistening where it faces the light. Base colour times texture
// times vertex colour, lit by the gore light.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.6

#ifdef VERTEX
out vec3 v_World;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    vec4 world = qm_Model * vec4(qm_Position, 1.0);
    v_World = world.xyz;
    v_Normal = qm_WorldNormal(qm_Normal);
    v_UV = qm_UV;
    v_Color = qm_Color;
    gl_Position = qm_ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _BaseMap;
uniform float _Smoothness;
uniform vec4 _QMLightDir;
uniform vec4 _QMLightColor;
uniform vec4 _QMSkyColor;
out vec4 qm_FragColor;

float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    // Fine grain at the millimetre scale: raw tissue is never smooth.
    float grain = Hash(floor(v_World * 900.0));
    base.rgb *= 0.82 + 0.3 * grain;
    vec3 n = normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 l = normalize(_QMLightDir.xyz);
    vec3 view = normalize(qm_CameraPos - v_World);
    float nl = clamp((dot(n, l) + 0.25) / 1.25, 0.0, 1.0);
    vec3 h = normalize(l + view);
    float power = exp2(_Smoothness * 9.0 + 2.0);
    float glint = step(0.55, grain) * 0.5 + 0.5;
    vec3 shine = _QMLightColor.rgb * pow(max(dot(n, h), 0.0), power) * _Smoothness * 0.5 * glint;
    vec3 lit = base.rgb * (_QMSkyColor.rgb * 0.75 + _QMLightColor.rgb * nl) + shine;
    qm_FragColor = vec4(lit, base.a);
}
#endif
