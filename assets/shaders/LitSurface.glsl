// The stages a surface lit in world space shares, included by the shaders that draw one: the
// vertex stage hands on the world position, the world normal, the texture coordinate and the
// vertex colour, which the fragment stage reads as v_World, v_Normal, v_UV and v_Color.

#ifdef VERTEX
out vec3 v_World;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    QM_PASS_INSTANCED();
    vec4 world = qm_Model * vec4(qm_Position, 1.0);
    v_World = world.xyz;
    v_Normal = qm_WorldNormal(qm_Normal);
    v_UV = qm_UV;
    v_Color = qm_Color;
    gl_Position = qm_ViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;

// The surface's normal, turned toward the viewer on a back face.
vec3 qm_FacingNormal() { return normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0); }
#endif
