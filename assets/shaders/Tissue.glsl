// Torn tissue (gib chunks and cut interiors): raw, wet and uneven, its texture atlas of tissue
// cells darkened in the hollows and glistening where it faces the light. Base colour times texture
// times vertex colour, lit by the gore light.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.6
// @include LitSurface
// @include GoreLight

#ifdef FRAGMENT
uniform sampler2D _BaseMap;
uniform float _Smoothness;
out vec4 qm_FragColor;

float Grain(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    // Fine grain at the millimetre scale: raw tissue is never smooth.
    float grain = Grain(floor(v_World * 900.0));
    base.rgb *= 0.82 + 0.3 * grain;
    vec3 n = qm_FacingNormal();
    float glint = step(0.55, grain) * 0.5 + 0.5;
    vec3 shine = qm_GoreShine(n, v_World, exp2(_Smoothness * 9.0 + 2.0)) * _Smoothness * 0.5 * glint;
    qm_FragColor = vec4(qm_GoreLit(base.rgb, 0.75, qm_GoreDiffuse(n, 0.25)) + shine, base.a);
}
#endif
