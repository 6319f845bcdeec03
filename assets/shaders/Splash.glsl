// The start splash's letters and fish: lit by the splash's own light (no sun, no sky), brought in
// and taken away by a sweep along _SweepAxis from _SweepOrigin with a ragged, glowing front.
// _RevealMode 0 shows what lies below _Reveal on the sweep (a letter rising into view, the fish
// drawn from tail to head); 1 shows what lies beyond it (the fish letters burning away). A shine
// band crosses the word now and then, and the fish's body bends in a travelling wave by _Swim.
// @default _BaseColor 0.95 0.88 0.72 1
// @default _GlowTint 1 0.56 0.22 1
// @default _Reveal 2 0 0 0
// @default _RevealMode 0 0 0 0
// @default _SweepOrigin 0 0 0 1
// @default _SweepAxis 0 1 0 0
// @default _Glow 0 0 0 0
// @default _Swim 0 0 0 0
// @default _SwimPhase 0 0 0 0
// @default _SplashAmbient 1 0 0 0
// @default _SplashFade 1 0 0 0
// @default _SplashLight -0.44 0.71 -0.54 0
// @default _SplashShine -9 0 0 0
// @default _SplashShineOrigin 0 0 0 1
// @default _SplashShineAxis 1 0 0 0

#ifdef VERTEX
uniform float _Swim;
uniform float _SwimPhase;
out vec3 v_World;
out vec3 v_Normal;
out vec3 v_Tint;
void main() {
    vec3 p = qm_Position;
    // The wave runs from head (+x) to tail and grows toward the tail; the head stays steady.
    float tail = clamp((0.5 - p.x) / 1.03, 0.0, 1.0);
    float wave = sin(_SwimPhase - p.x * 5.5);
    p.z += _Swim * tail * tail * wave * 2.6;
    p.y += _Swim * tail * tail * cos(_SwimPhase - p.x * 5.5) * 0.5;
    vec4 world = qm_Model * vec4(p, 1.0);
    v_World = world.xyz;
    v_Normal = qm_WorldNormal(qm_Normal);
    v_Tint = qm_DecodeSrgb(qm_Color.rgb);
    gl_Position = qm_ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_World;
in vec3 v_Normal;
in vec3 v_Tint;
uniform vec4 _BaseColor;
uniform vec4 _GlowTint;
uniform float _Reveal;
uniform float _RevealMode;
uniform vec4 _SweepOrigin;
uniform vec4 _SweepAxis;
uniform float _Glow;
uniform float _SplashAmbient;
uniform float _SplashFade;
uniform vec4 _SplashLight;
uniform float _SplashShine;
uniform vec4 _SplashShineOrigin;
uniform vec4 _SplashShineAxis;
out vec4 qm_FragColor;

float SplashHash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }

float SplashNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(SplashHash(i), SplashHash(i + vec3(1, 0, 0)), f.x);
    float b = mix(SplashHash(i + vec3(0, 1, 0)), SplashHash(i + vec3(1, 1, 0)), f.x);
    float c = mix(SplashHash(i + vec3(0, 0, 1)), SplashHash(i + vec3(1, 0, 1)), f.x);
    float d = mix(SplashHash(i + vec3(0, 1, 1)), SplashHash(i + vec3(1, 1, 1)), f.x);
    return mix(mix(a, b, f.y), mix(c, d, f.y), f.z);
}

void main() {
    float k = dot(v_World - _SweepOrigin.xyz, _SweepAxis.xyz);
    float ragged = (SplashNoise(v_World * 55.0) - 0.5) * 0.09 + (SplashNoise(v_World * 13.0) - 0.5) * 0.07;
    float along = k + ragged;
    float gap = _RevealMode < 0.5 ? _Reveal - along : along - _Reveal;
    if (gap < 0.0) discard;
    float front = 1.0 - smoothstep(0.0, 0.22, gap);

    vec3 n = normalize(v_Normal);
    vec3 view = normalize(qm_CameraPos - v_World);
    if (dot(n, view) < 0.0) n = -n;
    vec3 l = normalize(_SplashLight.xyz);
    float diffuse = max(dot(n, l), 0.0);
    float wrap = max(dot(n, l) * 0.5 + 0.5, 0.0);
    vec3 h = normalize(l + view);
    float specular = pow(max(dot(n, h), 0.0), 36.0) * 0.55;
    float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0);

    vec3 base = _BaseColor.rgb * v_Tint;
    vec3 colour = base * (0.10 + 0.55 * diffuse + 0.25 * wrap);
    colour += vec3(1.0, 0.9, 0.72) * specular;
    colour += base * rim * 0.45;
    colour *= _SplashAmbient;

    float shine = dot(v_World - _SplashShineOrigin.xyz, _SplashShineAxis.xyz);
    float band = exp(-pow((shine - _SplashShine) / 0.045, 2.0));
    colour += vec3(1.0, 0.94, 0.78) * band * (0.35 + 0.9 * specular + 0.6 * rim);

    vec3 ember = _GlowTint.rgb;
    colour = mix(colour, ember * 2.2, front * 0.85);
    colour += ember * _Glow * 0.35;
    qm_FragColor = vec4(colour * _SplashFade, 1.0);
}
#endif
