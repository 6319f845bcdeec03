// Entrails and the inside of an opened belly: a slick, swollen surface whose light wraps round
// it as through thin tissue, with a wet sheen that creeps slowly over it. Base colour times
// texture times vertex colour, lit by the gore light.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.75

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
uniform float _QMTime;
out vec4 qm_FragColor;
void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    vec3 n = normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 l = normalize(_QMLightDir.xyz);
    vec3 view = normalize(qm_CameraPos - v_World);
    // Wrapped light: thin, wet tissue is never fully dark on its shaded side.
    float wrap = clamp((dot(n, l) + 0.45) / 1.45, 0.0, 1.0);
    vec3 scatter = vec3(0.5, 0.08, 0.05) * pow(1.0 - abs(dot(n, view)), 2.0) * 0.35;
    float sheen = 0.75 + 0.25 * sin(_QMTime * 0.7 + v_World.x * 23.0 + v_World.y * 17.0 + v_World.z * 29.0);
    vec3 h = normalize(l + view);
    float power = exp2(_Smoothness * 8.0 + 2.0);
    vec3 shine = _QMLightColor.rgb * pow(max(dot(n, h), 0.0), power) * _Smoothness * 0.55 * sheen;
    vec3 lit = base.rgb * (_QMSkyColor.rgb * 0.7 + _QMLightColor.rgb * wrap) + base.rgb * scatter + shine;
    qm_FragColor = vec4(lit, base.a);
}
#endif
