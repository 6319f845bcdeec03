// Unlit surfaces and lines: base colour times texture times vertex colour, as given.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1

#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    v_UV = qm_UV;
    v_Color = qm_Color;
    gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 qm_FragColor;
void main() { qm_FragColor = _BaseColor * texture(_BaseMap, v_UV) * v_Color; }
#endif
