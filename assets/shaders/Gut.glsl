// Entrails and the inside of an opened belly: a slick, swollen surface whose light wraps round
// it as through thin tissue, with a wet sheen that creeps slowly over it. Base colour times
// texture times vertex colour, lit by the gore light.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _Smoothness 0.75
// @include LitSurface
// @include GoreLight

#ifdef FRAGMENT
uniform sampler2D _BaseMap;
uniform float _Smoothness;
uniform float _QMTime;
out vec4 qm_FragColor;
void main() {
    vec4 base = _BaseColor * texture(_BaseMap, v_UV) * v_Color;
    vec3 n = qm_FacingNormal();
    vec3 view = normalize(qm_CameraPos - v_World);
    vec3 scatter = vec3(0.5, 0.08, 0.05) * pow(1.0 - abs(dot(n, view)), 2.0) * 0.35;
    float sheen = 0.75 + 0.25 * sin(_QMTime * 0.7 + v_World.x * 23.0 + v_World.y * 17.0 + v_World.z * 29.0);
    vec3 shine = qm_GoreShine(n, v_World, exp2(_Smoothness * 8.0 + 2.0)) * _Smoothness * 0.55 * sheen;
    vec3 lit = qm_GoreLit(base.rgb, 0.7, qm_GoreDiffuse(n, 0.45)) + base.rgb * scatter + shine;
    qm_FragColor = vec4(lit, base.a);
}
#endif
