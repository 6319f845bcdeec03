// Marks on a body, drawn over the skin on a patch that hugs it. The patch's texture coordinate runs
// u 0..1 along the mark and v -1..1 across it. One shader draws every kind, picked by _Kind:
//   0 gash: an open cut, its lips swollen, blood smeared either side. _Gash: x the cut's half-width,
//     y the rim, z the smear (each a share of the patch's half-width), w depth 0..1. _Inside, when its
//     alpha is above zero, is the colour seen down in the cut.
//   1 bruise: a blotch darkening from red through purple, yellowing at its edge.
//   2 streak: a run of blood down the patch, u from its start; it reaches further as it opens.
//   4 soak: blood soaking into cloth from the middle outwards.
//   5 bandage: a band wrapped round a body part, whole from the moment it is put on. A band wider
//     than a strap is linen: with _Gash.w above zero it is the pad on the wound, w how clean it
//     stays, and blood comes through it as _Open runs; with w zero it lies on no wound and stays
//     clean. A narrower band is a tourniquet's leather strap.
// _Open 0..1 drives each mark's growth, _Seed keeps two marks from looking alike, _Wet adds sheen.
// @default _Kind 0
// @default _Open 1
// @default _Gash 0.25 0.15 0.3 0.5
// @default _Inside 0 0 0 0
// @default _Seed 0
// @default _Wet 1

// @include LitSurface
// @include MarkNoise

#ifdef FRAGMENT
uniform float _Kind;
uniform float _Open;
uniform vec4 _Gash;
uniform vec4 _Inside;
uniform float _Seed;
uniform float _Wet;
out vec4 qm_FragColor;

const vec3 k_Blood = vec3(0.15, 0.006, 0.006);
const vec3 k_DryBlood = vec3(0.065, 0.012, 0.009);
const vec3 k_Flesh = vec3(0.40, 0.055, 0.045);
const vec3 k_Deep = vec3(0.035, 0.002, 0.002);
const vec3 k_Rim = vec3(0.52, 0.17, 0.14);
const vec3 k_Linen = vec3(0.86, 0.82, 0.72);
const vec3 k_Leather = vec3(0.13, 0.065, 0.03);
const vec3 k_Thread = vec3(0.55, 0.48, 0.36);
const float k_StrapHalfWidth = 0.027;  // m; a band narrower than twice this is a strap

// Each returns the colour and coverage of the mark and writes how glossy it is.
vec4 Gash(vec2 uv, vec2 seed, out float gloss) {
    float u = uv.x, v = uv.y;
    // A lens: widest in the middle, closing to points at both ends, the edge a little ragged.
    float along = clamp(u, 0.0, 1.0);
    float lens = pow(max(sin(3.14159 * along), 0.0), 0.7);
    // The edge wanders along the cut, each lip its own way.
    float lip = v < 0.0 ? 0.0 : 7.3;
    float rag = (Fbm(vec2(u * 9.0, lip) + seed) - 0.5) * 0.35;
    float core = max(_Gash.x, 0.01) * lens * clamp(_Open, 0.0, 1.0) * (1.0 + rag);
    float rim = core + max(_Gash.y, 0.01) * (0.35 + 0.65 * lens);
    float smear = rim + _Gash.z * lens * (0.5 + 0.5 * Fbm(vec2(u * 5.0, v * 3.0) + seed * 1.7)) * _Open;
    float d = abs(v);
    gloss = 0.8;
    if (d < core) {
        // Down into the cut: flesh at the lips, dark and wet at the bottom, deeper cuts darker.
        float inward = 1.0 - d / max(core, 1e-4);
        vec3 wall = _Inside.a > 0.0 ? _Inside.rgb : k_Flesh;
        vec3 c = mix(wall, k_Deep, smoothstep(0.2, 1.0, inward) * (0.45 + 0.55 * _Gash.w));
        c *= 0.85 + 0.25 * Fbm(vec2(u * 24.0, inward * 2.0 + lip) + seed);
        return vec4(c, 1.0);
    }
    if (d < rim) {
        // The lips: raw, swollen, with blood pooled where they meet the cut.
        float across = (d - core) / max(rim - core, 1e-4);
        vec3 c = mix(k_Blood * 1.4, k_Rim, smoothstep(0.1, 0.9, across));
        c *= 0.9 + 0.2 * Fbm(vec2(u * 14.0, across + lip) + seed);
        return vec4(c, 1.0 - smoothstep(0.85, 1.0, across) * 0.3);
    }
    // Blood wiped out of the cut: thick by the lips, thinning and blotchy further out.
    float fade = 1.0 - smoothstep(mix(rim, smear, 0.35), max(smear, rim + 1e-3), d);
    float blotch = smoothstep(0.25, 0.6, Fbm(vec2(u * 8.0, v * 4.0) + seed * 3.1));
    gloss = 0.55;
    return vec4(mix(k_Blood, k_DryBlood, 0.4 * blotch), fade * (0.7 + 0.3 * blotch) * 0.92);
}

vec4 Bruise(vec2 uv, vec2 seed, out float gloss) {
    vec2 p = vec2(uv.x - 0.5, uv.y * 0.5) * 2.0;
    float wobble = (Fbm(p * 2.5 + seed) - 0.5) * 0.5;
    float r = length(p) + wobble;
    float body = 1.0 - smoothstep(0.25, 0.95, r);
    float mottle = Fbm(p * 7.0 + seed * 2.0);
    vec3 centre = vec3(0.10, 0.02, 0.09), middle = vec3(0.22, 0.06, 0.14), edge = vec3(0.40, 0.34, 0.12);
    vec3 c = mix(centre, middle, smoothstep(0.0, 0.6, r));
    c = mix(c, edge, smoothstep(0.5, 0.95, r) * 0.6);
    gloss = 0.2;
    return vec4(c * (0.85 + 0.3 * mottle), body * clamp(_Open, 0.0, 1.0) * 0.85);
}

vec4 Streak(vec2 uv, vec2 seed, out float gloss) {
    float reach = clamp(_Open, 0.0, 1.0);
    float u = uv.x;
    // Thinner as it runs, with a bead at its tip and a little wander sideways.
    float wander = (ValueNoise(vec2(u * 4.0, 0.0) + seed) - 0.5) * 0.35;
    float width = mix(0.75, 0.3, u) * (0.8 + 0.4 * ValueNoise(vec2(u * 11.0, 3.0) + seed));
    float tip = exp(-pow((u - reach) * 22.0, 2.0)) * 0.35;
    float d = abs(uv.y - wander);
    float body = (1.0 - smoothstep(width + tip - 0.12, width + tip, d)) * (1.0 - smoothstep(reach - 0.02, reach + 0.02, u));
    gloss = 0.75;
    return vec4(mix(k_Blood, k_DryBlood, u * 0.6), body * 0.94);
}

vec4 Soak(vec2 uv, vec2 seed, out float gloss) {
    vec2 p = vec2((uv.x - 0.5) * 2.0, uv.y);
    float r = length(p) + (Fbm(p * 3.0 + seed) - 0.5) * 0.45;
    float reach = clamp(_Open, 0.0, 1.0) * 0.95;
    float wet = 1.0 - smoothstep(reach - 0.12, reach, r);
    // The tide line: the edge of a soak is darker where the blood dried first.
    float tide = smoothstep(reach - 0.2, reach - 0.05, r) * wet;
    vec3 c = mix(vec3(0.14, 0.01, 0.01), vec3(0.06, 0.01, 0.008), tide);
    gloss = 0.3;
    return vec4(c, wet * (0.7 + 0.25 * Fbm(p * 9.0 + seed)));
}

// Metres of surface per unit of v, half the mark's width, from how the position and the texture
// coordinate change across the pixel: the shader is told a band's kind, not its size.
float HalfWidth() {
    vec3 px = dFdx(v_World), py = dFdy(v_World);
    vec2 ux = dFdx(v_UV), uy = dFdy(v_UV);
    float det = ux.x * uy.y - ux.y * uy.x;
    if (abs(det) < 1e-14) return 1.0;
    return length((ux.x * py - uy.x * px) / det);
}

vec4 Linen(vec2 uv, vec2 seed, out float gloss) {
    // Threads both ways, a soft fold every so often, the frayed edge a little uneven.
    vec2 weave = vec2(uv.x * 90.0, uv.y * 22.0);
    float threads = 0.5 + 0.25 * sin(weave.x * 3.14159) * sin(weave.y * 3.14159 * 2.0);
    threads += 0.15 * (ValueNoise(weave * 0.7 + seed) - 0.5);
    float folds = 0.9 + 0.1 * sin(uv.y * 9.0 + Fbm(vec2(uv.x * 3.0, 0.0) + seed) * 4.0);
    vec3 c = k_Linen * (0.82 + 0.22 * threads) * folds;
    if (_Gash.w > 0.0) {
        // The pad on the wound: blood comes through from the middle, slowly, and less the cleaner
        // the dressing stays.
        float clean = clamp(_Gash.w, 0.0, 1.0);
        vec2 p = vec2((uv.x - 0.5) * 2.4, uv.y);
        float reach = max(1.2 - clean, 0.3) * (0.35 + 0.65 * clamp(_Open, 0.0, 1.0));
        float seep = 1.0 - smoothstep(0.15, 0.55 + 0.2 * Fbm(p * 3.0 + seed), length(p) / reach);
        c = mix(c, vec3(0.30, 0.03, 0.025), seep * (1.0 - clean * 0.6));
    }
    float edge = 1.0 - smoothstep(0.9, 1.0, abs(uv.y) + 0.05 * (ValueNoise(vec2(uv.x * 40.0, uv.y) + seed) - 0.5));
    gloss = 0.1;
    return vec4(c, edge);
}

vec4 Strap(vec2 uv, vec2 seed, out float gloss) {
    // Oiled leather: a darker grain, a pressed line along either edge with its stitches, and the
    // edges rounded over.
    float grain = Fbm(vec2(uv.x * 30.0, uv.y * 4.0) + seed);
    vec3 c = k_Leather * (0.8 + 0.4 * grain);
    float a = abs(uv.y);
    float crease = smoothstep(0.06, 0.0, abs(a - 0.68));
    float stitch = crease * step(0.5, fract(uv.x * 46.0));
    c = mix(c, c * 0.55, crease * (1.0 - stitch));
    c = mix(c, k_Thread, stitch * 0.8);
    c *= 1.0 - 0.45 * smoothstep(0.8, 1.0, a);
    gloss = 0.45;
    return vec4(c, 1.0 - smoothstep(0.94, 1.0, a));
}

void main() {
    vec2 seed = vec2(_Seed * 0.731, _Seed * 1.379);
    // Read while every pixel of the block still runs, before any of them is discarded.
    float halfWidth = HalfWidth();
    float gloss = 0.0;
    vec4 mark;
    if (_Kind < 0.5) {
        mark = Gash(v_UV, seed, gloss);
    } else if (_Kind < 1.5) {
        mark = Bruise(v_UV, seed, gloss);
    } else if (_Kind < 3.0) {
        mark = Streak(v_UV, seed, gloss);
    } else if (_Kind < 4.5) {
        mark = Soak(v_UV, seed, gloss);
    } else if (halfWidth < k_StrapHalfWidth) {
        mark = Strap(v_UV, seed, gloss);
    } else {
        mark = Linen(v_UV, seed, gloss);
    }
    if (mark.a <= 0.003) discard;
    float smoothness = mix(0.15, gloss, clamp(_Wet, 0.0, 1.0));
    qm_FragColor = vec4(qm_Lighting(mark.rgb, v_World, qm_FacingNormal(), smoothness), clamp(mark.a, 0.0, 1.0));
}
#endif
