// Lit surfaces: base colour times texture times vertex colour, lit by the sun with its shadow, the
// point lights and the sky, with an emitted colour added.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.3
// @include LitSurface

#ifdef FRAGMENT
uniform sampler2D _BaseMap;
uniform vec4 _EmissionColor;
uniform float _Smoothness;
out vec4 qm_FragColor;
void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    qm_FragColor = vec4(qm_Lighting(base.rgb, v_World, qm_FacingNormal(), _Smoothness) + _EmissionColor.rgb, base.a);
}
#endif
