// The noise marks on a surface are shaped with, included by the shaders of wound and blood
// decals: Hash gives each lattice point a value in 0..1, ValueNoise blends them smoothly and Fbm
// adds four octaves of it.

#ifdef FRAGMENT
float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i), b = Hash(i + vec2(1.0, 0.0)), c = Hash(i + vec2(0.0, 1.0)), d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
float Fbm(vec2 p) {
    float sum = 0.0, weight = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += weight * ValueNoise(p);
        p = p * 2.03 + vec2(17.1, 9.7);
        weight *= 0.5;
    }
    return sum;
}
#endif
