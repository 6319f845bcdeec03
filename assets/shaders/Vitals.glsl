// The failing body's view: a dark tunnel closing in from the edges (beating with the heart and
// breathing when winded), a grey wash over everything, and a cover over each lost eye.
// _Tunnel: x closing 0..1, y heart pulse 0..1, z breath 0..1; _Wash: x grey 0..1;
// _Eyes: x left cover, y right cover, each 0..1.
// @default _Tunnel 0 0 0 0
// @default _Wash 0 0 0 0
// @default _Eyes 0 0 0 0

#ifdef VERTEX
out vec2 v_UV;
void main() {
    v_UV = qm_UV;
    gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
uniform vec4 _Tunnel;
uniform vec4 _Wash;
uniform vec4 _Eyes;
out vec4 qm_FragColor;
void main() {
    vec2 c = v_UV * 2.0 - 1.0;
    float r = length(c);
    float closing = _Tunnel.x * (1.0 + 0.15 * _Tunnel.y);
    float dark = smoothstep(1.0 - 0.75 * closing, 1.25 - 0.55 * closing, r) * clamp(closing, 0.0, 1.0);
    dark = max(dark, 0.25 * _Tunnel.z * smoothstep(0.45, 1.2, r));
    float grey = 0.55 * _Wash.x;
    float eye = v_UV.x < 0.5 ? _Eyes.x : _Eyes.y;
    eye *= smoothstep(0.0, 0.08, abs(v_UV.x - 0.5));
    float clear = (1.0 - dark) * (1.0 - grey) * (1.0 - eye);
    float alpha = 1.0 - clear;
    vec3 colour = vec3(0.32) * grey * (1.0 - dark) * (1.0 - eye) / max(alpha, 1e-4);
    qm_FragColor = vec4(colour, alpha);
}
#endif
