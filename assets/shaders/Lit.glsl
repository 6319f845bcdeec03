// Lit surfaces: base colour times texture times vertex colour, lit by the sun with its shadow, the
// point lights and the sky, with an emitted colour added.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.3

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
uniform vec4 _EmissionColor;
uniform float _Smoothness;
out vec4 qm_FragColor;
void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    vec3 n = normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0);
    qm_FragColor = vec4(qm_Lighting(base.rgb, v_World, n, _Smoothness) + _EmissionColor.rgb, base.a);
}
#endif
