// Particles: each quad's four vertices share the particle's centre (position). The second texture
// coordinate is the particle's size in metres, the first the cell of the texture sheet it shows; the
// normal is its stretch along the velocity (zero for a square facing the camera). The corner comes
// from the vertex's place among its four. Colour is base times texture times vertex colour, unlit.
// @instanced _BaseColor
// @default _BaseColor 1 1 1 1
// @default _SheetTiles 1 1 0 0

#ifdef VERTEX
uniform vec4 _SheetTiles;  // columns, rows
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    int corner = gl_VertexID & 3;
    vec2 at = vec2(float(corner & 1), float(corner >> 1));  // 0..1 across and up
    vec3 centre = (qm_Model * vec4(qm_Position, 1.0)).xyz;
    vec3 stretch = mat3(qm_Model) * qm_Normal;
    float size = qm_UV.y;
    vec3 toCamera = qm_CameraPos - centre;
    vec3 world;
    if (dot(stretch, stretch) > 1e-12) {
        vec3 side = qm_FacingSide(toCamera, stretch);
        world = centre + side * ((at.x - 0.5) * size) + stretch * (at.y - 0.5);
    } else {
        float dist = length(toCamera);
        vec3 f = dist > 1e-6 ? toCamera / dist : vec3(0.0, 0.0, -1.0);
        vec3 right = cross(f, vec3(0.0, 1.0, 0.0));
        // Looking straight up or down: turn the quad about the camera's line instead.
        right = dot(right, right) > 1e-8 ? normalize(right) : vec3(1.0, 0.0, 0.0);
        vec3 up = cross(right, f);
        world = centre + (right * (at.x - 0.5) + up * (at.y - 0.5)) * size;
    }
    float columns = max(_SheetTiles.x, 1.0);
    float rows = max(_SheetTiles.y, 1.0);
    float cell = qm_UV.x;
    float column = mod(cell, columns);
    float row = floor(cell / columns);
    v_UV = vec2((column + at.x) / columns, 1.0 - (row + 1.0 - at.y) / rows);
    v_Color = vec4(qm_DecodeSrgb(qm_Color.rgb), qm_Color.a);
    gl_Position = qm_ViewProj * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _BaseMap;
out vec4 qm_FragColor;
void main() { qm_FragColor = _BaseColor * texture(_BaseMap, v_UV) * v_Color; }
#endif
