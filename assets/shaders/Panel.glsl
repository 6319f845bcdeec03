// The parchment panel of boards, buttons and slider bars: a rounded rectangle of the inner size
// plus its margin (all in metres), filled with a top-to-bottom gradient on a faint paper grain, its
// rim a little darker as old paper is, an optional trim line of width _Border, and an inner wash of
// _GlowColor by _Glow that gathers toward the rim (hover and selection).
// @default _Color 0.83 0.77 0.64 1
// @default _Color2 0.77 0.70 0.57 1
// @default _BorderColor 0.10 0.085 0.075 1
// @default _GlowColor 0.10 0.085 0.075 1
// @default _Size 1 0.6 0 0
// @default _Radius 0.003 0 0 0
// @default _Border 0 0 0 0
// @default _Glow 0 0 0 0
// @default _Pad 0.02 0 0 0

#ifdef VERTEX
out vec2 v_UV;
void main() {
    v_UV = qm_UV;
    gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
uniform vec4 _Color;
uniform vec4 _Color2;
uniform vec4 _BorderColor;
uniform vec4 _GlowColor;
uniform vec4 _Size;
uniform float _Radius;
uniform float _Border;
uniform float _Glow;
uniform float _Pad;
out vec4 qm_FragColor;

float PanelHash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float PanelNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = PanelHash(i);
    float b = PanelHash(i + vec2(1.0, 0.0));
    float c = PanelHash(i + vec2(0.0, 1.0));
    float d = PanelHash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void main() {
    vec2 full = max(_Size.xy + 2.0 * _Pad, vec2(1e-4));
    vec2 halfSize = full * 0.5;
    vec2 p = (v_UV - 0.5) * full;  // metres from the centre
    float r = clamp(_Radius, 0.0, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;  // negative inside
    float aa = max(fwidth(d), 1e-5);
    float cover = 1.0 - smoothstep(-aa, 0.0, d);

    // Paper: the gradient, a grain of a few millimetres with longer fibres, and a darker rim.
    vec4 paper = mix(_Color2, _Color, v_UV.y);
    float grain = PanelNoise(p * 420.0) * 0.6 + PanelNoise(vec2(p.x * 60.0, p.y * 700.0)) * 0.4;
    float rim = exp(d / 0.012);
    paper.rgb *= (0.955 + 0.09 * grain) * (1.0 - 0.16 * rim);

    vec4 c = vec4(paper.rgb * paper.a, paper.a);
    float inner = exp(d / max(0.22 * min(halfSize.x, halfSize.y), 1e-4));
    float wash = clamp(_Glow, 0.0, 1.0) * _GlowColor.a * (0.4 + 0.6 * inner);
    c = c * (1.0 - wash) + vec4(_GlowColor.rgb, 1.0) * wash;
    float line = _Border > 0.0 ? smoothstep(-_Border - aa, -_Border, d) * _BorderColor.a : 0.0;
    c = c * (1.0 - line) + vec4(_BorderColor.rgb, 1.0) * line;
    c *= cover;
    if (c.a <= 0.002) discard;
    qm_FragColor = vec4(c.rgb / c.a, c.a);
}
#endif
