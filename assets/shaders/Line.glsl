// Lines as ribbons turned about their length to face the camera. Each vertex carries the point on
// the line (position), the line's direction there (normal) and, in its second texture coordinate,
// its signed half width; the first runs 0..1 along the line. Colour is base times texture times
// vertex colour, unlit.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1

#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    vec3 world = (qm_Model * vec4(qm_Position, 1.0)).xyz;
    vec3 tangent = mat3(qm_Model) * qm_Normal;
    world += qm_FacingSide(tangent, qm_CameraPos - world) * qm_UV.y;
    v_UV = vec2(qm_UV.x, step(0.0, qm_UV.y));
    v_Color = vec4(qm_DecodeSrgb(qm_Color.rgb), qm_Color.a);
    gl_Position = qm_ViewProj * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 qm_FragColor;
void main() { qm_FragColor = _BaseColor * texture(_BaseMap, v_UV) * v_Color; }
#endif
