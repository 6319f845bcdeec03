// Lit surfaces whose colour is painted on the vertices: a body's skin, clothes, hair and eyes are
// one mesh drawn at once. The vertex colour's rgb is the part's colour (sRGB) and its alpha the
// part's smoothness; the base colour tints the whole, as it does on Lit.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @include LitSurface

#ifdef FRAGMENT
uniform vec4 _EmissionColor;
out vec4 qm_FragColor;
void main() {
    vec3 base = _BaseColor.rgb * qm_DecodeSrgb(v_Color.rgb);
    qm_FragColor = vec4(qm_Lighting(base, v_World, qm_FacingNormal(), v_Color.a) + _EmissionColor.rgb, _BaseColor.a);
}
#endif
