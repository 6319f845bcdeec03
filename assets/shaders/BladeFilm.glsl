// Blood on a blade: the film's vertex colour carries wetness in red and the amount of blood in
// alpha. Wet blood is bright and glossy and runs in streaks along the blade; dried blood is a dull
// brown crust. Lit by the gore light.
// @default _BaseColor 0.36 0.01 0.01 1
// @include LitSurface
// @include GoreLight

#ifdef FRAGMENT
uniform vec4 _BaseColor;
out vec4 qm_FragColor;

float Hash(float x) { return fract(sin(x * 91.7) * 43758.55); }
float Streaks(vec2 p) {
    float i = floor(p.x);
    float f = fract(p.x);
    float a = Hash(i), b = Hash(i + 1.0);
    return mix(a, b, f * f * (3.0 - 2.0 * f));
}

void main() {
    float coat = v_Color.a;
    float wet = v_Color.r;
    // Streaks along the blade: the film thins toward its edges and in runs.
    float runs = Streaks(vec2(v_UV.x * 14.0, 0.0)) * 0.6 + Streaks(vec2(v_UV.x * 37.0 + 3.0, 0.0)) * 0.4;
    float cover = clamp(coat * 1.6 - (1.0 - runs) * 0.7, 0.0, 1.0);
    if (cover < 0.01) discard;
    vec3 fresh = _BaseColor.rgb * (0.8 + 0.4 * runs);
    vec3 crust = vec3(0.05, 0.014, 0.01);
    vec3 albedo = mix(crust, fresh, wet);
    vec3 n = qm_FacingNormal();
    vec3 shine = qm_GoreShine(n, v_World, 90.0) * (0.15 + 0.85 * wet);
    vec3 lit = qm_GoreLit(albedo, 1.0, qm_GoreDiffuse(n, 0.0)) + shine;
    qm_FragColor = vec4(lit, cover * mix(0.85, 0.97, wet));
}
#endif
