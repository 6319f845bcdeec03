/*
 * Keeps a coat and a wetness for each row of a blade and shows them as vertex colours on a film
 * mesh parented to the item. OnCreate builds the film hidden; AddCoat and Clear change the row
 * values and raise m_Dirty; UploadColors sends colours to the mesh only when that flag is up. Code
 * that writes m_Coat or m_Wet must therefore raise m_Dirty too, or the change stays unseen.
 */
#include "game/gore/BladeBlood.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/mesh/GoreMesh.h"
#include "game/config/GameConfig.h"
#include "game/gore/GoreKit.h"
#include "game/session/DedicatedServer.h"
#include "game/weapons/BladeShape.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

constexpr float k_PointGap = 0.001f;  // m short of the point, where the film ends
constexpr float k_MinCoatShare = 0.75f;

}  // namespace

// Row 0 is the start of the blade and row 20 lies k_PointGap short of the point. The negated test
// also turns away a NaN length, so the division never sees one.
float BladeBlood::FracOf(int row) {
    const SwordDefinition& d = GameConfig::Instance().sword;
    if (!(d.bladeLength > 0.0f)) return 0.0f;
    return static_cast<float>(row) / static_cast<float>(k_Segments) *
           (BladeShape::PointY(d) - k_PointGap - d.bladeStartY) / d.bladeLength;
}

void BladeBlood::OnCreate() {
    if (DedicatedServer::Active()) {
        SetEnabled(false);
        return;
    }
    m_Sword = GetComponent<NetworkSword>();
    m_Mesh = GoreMesh::BladeFilm(GameConfig::Instance().sword, k_Segments);
    // Without a mesh the component stays inert: AddCoat, UploadColors and OnFrame each test
    // m_Mesh.
    if (!m_Mesh) return;
    m_Mesh->MarkDynamic();
    m_Colors.assign(static_cast<size_t>(m_Mesh->VertexCount()), eng::Color32{0, 0, 0, 0});
    eng::GameObject& film = eng::GameObject::Create("BloodFilm", &GetTransform());
    film.SetLayer(Object().Layer());
    film.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
    film.GetTransform().SetLocalRotation(eng::Quat::Identity());
    film.GetTransform().SetLocalScale(eng::k_One3);
    film.AddComponent<eng::MeshFilter>().SetMesh(m_Mesh);
    eng::MeshRenderer& renderer = film.AddComponent<eng::MeshRenderer>(material);
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetForceRenderingOff(true);
    m_Renderer = renderer;
    // Raised by hand because UploadColors returns early otherwise and the mesh would not get its
    // first colours.
    m_Dirty = true;
    UploadColors();
}

void BladeBlood::OnDestroy() {
    // The mesh is this component's alone; the film object may outlive it for the rest of the frame.
    if (eng::MeshRenderer* renderer = m_Renderer.Get()) {
        if (eng::MeshFilter* filter = renderer->GetComponent<eng::MeshFilter>()) filter->SetMesh(nullptr);
    }
    m_Mesh.reset();
}

// The two fractions may come in either order: 0.5 and 0.3 coat the rows from 0.28 to 0.52.
void BladeBlood::AddCoat(float f0, float f1, float amount) {
    if (!Enabled() || !m_Mesh) return;
    const float lo = std::min(f0, f1) - k_CoatSlack;
    const float hi = std::max(f0, f1) + k_CoatSlack;
    const float coat = eng::Clamp01(amount);
    for (int i = 0; i < k_Rows; ++i) {
        const float f = FracOf(i);
        if (f < lo || f > hi) continue;
        const auto r = static_cast<size_t>(i);
        // The random share makes the film uneven: an amount of 0.8 gives 0.6 to 0.8. Taking the
        // larger value means a light hit never thins an existing coat.
        m_Coat[r] = std::max(m_Coat[r], coat * gore::Range(k_MinCoatShare, 1.0f));
        m_Wet[r] = 1.0f;
    }
    m_Dirty = true;
}

// Leaves the renderer alone; the next OnFrame finds no coated row and hides the film.
void BladeBlood::Clear() {
    m_Coat.fill(0.0f);
    m_Wet.fill(0.0f);
    m_Dirty = true;
}

void BladeBlood::UploadColors() {
    if (!m_Dirty || !m_Mesh) return;
    m_Dirty = false;
    // Vertex order: face, then row, then column.
    const size_t columns = GoreMesh::BladeFilmColumns.size();
    const size_t perFace = static_cast<size_t>(k_Rows) * columns;
    for (size_t i = 0; i < m_Colors.size(); ++i) {
        const size_t row = (i % perFace) / columns;
        if (row >= static_cast<size_t>(k_Rows)) continue;
        // Red carries the wetness and alpha the coat, so the film's material must read them that
        // way. The remainder above gives every face the same rows.
        m_Colors[i] = {gore::ColorByte(m_Wet[row]), 0, 0, gore::ColorByte(m_Coat[row])};
    }
    m_Mesh->SetColors(m_Colors);
}

}  // namespace qm
