// Blood laid on the world or a body as a flat quad. The texture is a 4 x 4 atlas: alpha is the
// blood's coverage, red its thickness, green the order in which it spreads (0 first). _Cell picks
// the atlas cell (u, v offset, cell size) and gives a random value; _Life is (time laid, growth
// time, drying delay, drying duration) in the clock _QMTime; _Print, when its x is set, draws a
// bloody footprint instead (side -1 left, +1 right, strength, random value). Lit by the gore light.
// The four values travel per instance, so that a floor's worth of blood is one call.
// @instanced _BaseColor _Cell _Life _Print
// @default _BaseColor 0.36 0.01 0.01 0.95
// @default _Cell 0 0.75 0.25 0
// @default _Life 0 0 25 70
// @default _Print 0 0 0 0
// @include MarkNoise
// @include GoreLight

#ifdef VERTEX
out vec2 v_UV;
out vec3 v_World;
out vec3 v_Normal;
void main() {
    QM_PASS_INSTANCED();
    vec4 world = qm_Model * vec4(qm_Position, 1.0);
    v_World = world.xyz;
    // The quad looks into the surface along its +z; the surface faces the other way.
    v_Normal = normalize(-(qm_Model * vec4(0.0, 0.0, 1.0, 0.0)).xyz);
    v_UV = qm_UV;
    gl_Position = qm_ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec3 v_World;
in vec3 v_Normal;
uniform sampler2D _BaseMap;
uniform float _QMTime;
out vec4 qm_FragColor;

// A left or right sole in the quad: ball, arch and heel, toes in front; x across, y along.
float Sole(vec2 uv, float side, float seed) {
    vec2 p = vec2((uv.x - 0.5) * side, uv.y - 0.5);
    float ball = length((p - vec2(0.03, 0.17)) / vec2(0.36, 0.2));
    float arch = length((p - vec2(0.06, -0.05)) / vec2(0.22, 0.22));
    float heel = length((p - vec2(0.0, -0.3)) / vec2(0.3, 0.17));
    float d = min(min(ball, heel), arch + 0.15);
    float toes = 10.0;
    for (int i = 0; i < 5; ++i) {
        float k = float(i);
        vec2 c = vec2(-0.2 + k * 0.1, 0.39 - abs(k - 1.0) * 0.025);
        toes = min(toes, length((p - c) / vec2(0.055 - k * 0.004, 0.06)));
    }
    d = min(d, toes);
    float edge = 1.0 - smoothstep(0.85, 1.0, d + (ValueNoise(uv * 30.0 + seed * 17.0) - 0.5) * 0.25);
    return edge;
}

void main() {
    float t = _QMTime - _Life.x;
    float coverage;
    float thick;
    if (_Print.x > 0.5) {
        float s = Sole(v_UV, _Print.y >= 0.0 ? 1.0 : -1.0, _Print.w);
        // A foot lays blood in patches; a weak print shows only its heaviest parts.
        float patch = ValueNoise(v_UV * vec2(9.0, 22.0) + _Print.w * 31.0);
        coverage = s * smoothstep(0.15, 0.55, patch * 0.6 + _Print.z * 0.7);
        thick = 0.35 * coverage;
    } else {
        vec4 texel = texture(_BaseMap, _Cell.xy + clamp(v_UV, 0.002, 0.998) * _Cell.z);
        float grow = _Life.y > 0.0 ? clamp(t / _Life.y, 0.0, 1.0) : 1.0;
        // Spreading: the blood reaches further along its order as it grows, the front soft.
        float front = mix(0.2, 1.02, sqrt(grow));
        coverage = texel.a * (1.0 - smoothstep(front - 0.06, front, texel.g));
        thick = texel.r;
    }
    if (coverage < 0.01) discard;

    float dry = _Life.w > 0.0 ? clamp((t - _Life.z) / _Life.w, 0.0, 1.0) : 0.0;
    // Thin blood dries first; thick blood stays wet longer.
    float wet = 1.0 - clamp(dry * (1.4 - 0.6 * thick), 0.0, 1.0);
    // Fresh blood is dark where it lies thick and shows its red only where it is thin.
    vec3 fresh = _BaseColor.rgb * mix(0.6, 0.2, thick);
    vec3 dried = vec3(0.03, 0.008, 0.006) * mix(1.3, 0.8, thick);
    vec3 albedo = mix(dried, fresh, wet);
    albedo *= 0.9 + 0.2 * ValueNoise(v_UV * 14.0 + _Cell.w * 40.0);

    vec3 n = normalize(v_Normal);
    vec3 view = normalize(qm_CameraPos - v_World);
    float gloss = wet * (0.35 + 0.65 * thick);
    vec3 shine = qm_GoreShine(n, v_World, mix(40.0, 160.0, gloss)) * gloss * 0.25;
    // A wet surface mirrors the sky a little at grazing angles.
    float fresnel = pow(1.0 - max(dot(n, view), 0.0), 5.0) * gloss * 0.3;
    vec3 lit = qm_GoreLit(albedo, 0.8, 0.85 * qm_GoreDiffuse(n, 0.0)) + shine + qm_GoreSkyColor() * fresnel;
    float alpha = clamp(coverage * _BaseColor.a * mix(0.85, 1.0, thick), 0.0, 1.0);
    qm_FragColor = vec4(lit, alpha);
}
#endif
