// World text from distance fields: the texture's alpha is 0.5 on a glyph's edge and rises inside.
// The edge is smoothed over about one pixel on screen, whatever the text's size or distance, so
// letters stay sharp up close and do not shimmer far away. Colour is base times vertex colour.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1

#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    v_UV = qm_UV;
    v_Color = vec4(qm_DecodeSrgb(qm_Color.rgb), qm_Color.a);
    gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 qm_FragColor;
void main() {
    float d = texture(_BaseMap, v_UV).a;
    float w = max(fwidth(d) * 0.75, 1e-4);
    float coverage = smoothstep(0.5 - w, 0.5 + w, d);
    vec4 c = _BaseColor * v_Color;
    qm_FragColor = vec4(c.rgb, c.a * coverage);
}
#endif
