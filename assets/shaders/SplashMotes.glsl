// Motes of light drifting around the splash's word: each quad of the mesh is one mote, its four
// corners sharing the mote's centre; the texture coordinates give the corner and the normal
// carries the mote's own random numbers. They turn to the camera, drift up and sway, twinkle, and
// when the fish forms (_SplashT from 0) they swirl out and fade.
// @default _BaseColor 1 0.78 0.45 1
// @default _MoteSize 0.035 0 0 0
// @default _SplashTime 0 0 0 0
// @default _SplashT -1 0 0 0
// @default _SplashAmbient 1 0 0 0
// @default _SplashFade 1 0 0 0

#ifdef VERTEX
uniform float _MoteSize;
uniform float _SplashTime;
uniform float _SplashT;
uniform float _SplashAmbient;
out vec2 v_Corner;
out float v_Bright;
void main() {
    vec3 seed = qm_Normal;  // three numbers in 0..1
    float t = _SplashTime;
    vec3 c = qm_Position;
    c.y += mod(t * (0.05 + 0.08 * seed.x) + seed.y, 1.0) * 0.6 - 0.3;
    c.x += sin(t * (0.6 + seed.z) + seed.x * 6.283) * 0.08;
    c.z += cos(t * (0.5 + seed.y) + seed.z * 6.283) * 0.06;
    float morph = _SplashT < 0.0 ? 0.0 : clamp(_SplashT / 1.6, 0.0, 1.0);
    vec2 out2 = normalize(qm_Position.xy + vec2(0.001, 0.0));
    c.xy += out2 * morph * morph * (0.6 + seed.x * 0.8);
    vec4 centre = qm_Model * vec4(c, 1.0);
    vec3 toCamera = normalize(qm_CameraPos - centre.xyz);
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), toCamera));
    vec3 up = cross(toCamera, right);
    float scale = length(qm_Model[0].xyz);
    float size = _MoteSize * scale * (0.45 + 0.9 * seed.z);
    vec2 corner = qm_UV * 2.0 - 1.0;
    vec3 world = centre.xyz + (right * corner.x + up * corner.y) * size;
    v_Corner = corner;
    float twinkle = 0.55 + 0.45 * sin(t * (2.0 + 3.0 * seed.y) + seed.x * 40.0);
    float rise = clamp((t - 0.2 - seed.x * 1.2) / 0.8, 0.0, 1.0);
    v_Bright = twinkle * rise * (1.0 - morph * 0.85) * _SplashAmbient;
    gl_Position = qm_ViewProj * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_Corner;
in float v_Bright;
uniform vec4 _BaseColor;
uniform float _SplashFade;
out vec4 qm_FragColor;
void main() {
    float r = length(v_Corner);
    float core = exp(-r * r * 9.0);
    float halo = exp(-r * r * 2.5) * 0.35;
    float a = (core + halo) * v_Bright * _SplashFade;
    if (a < 0.003) discard;
    qm_FragColor = vec4(_BaseColor.rgb * a, a);
}
#endif
