/*
 * Collects combat reports and draws them, together with live bodies and items, as debug lines.
 * Reports that arrive while the static switch is off are dropped. Clashes and sweeps are handed to
 * the line drawer once with a lifetime, whereas hits are stored and redrawn every late frame until
 * they expire. A hit's label moves from the pool to its entry and back again on expiry or when the
 * view is switched off. The frame update ties the switch to the current rig's gesture.
 */
#include "game/debugging/CombatDebugView.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/ShieldModel.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/debugging/DebugLines.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/ui/WorldText.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

const bool k_ResetRegistered = [] {
    // Each test case starts switched off, as a fresh program does.
    eng::RegisterProcessReset([] {
        // Going through Toggle also clears the hits and labels of a view that is still alive.
        if (CombatDebugView::Enabled()) CombatDebugView::Toggle();
    });
    return true;
}();

// Covers the whole subtree, so no child of a cloned label stays on the template's layer.
void SetLayerBelow(eng::Transform& at, int layer) {
    at.Object().SetLayer(layer);
    for (eng::Transform* child : at.Children()) SetLayerBelow(*child, layer);
}

// Where an item is shown: its body when it has one, else its object.
void ShownPose(const NetworkSword& item, eng::Vec3& pos, eng::Quat& rot) {
    if (const eng::Rigidbody* body = item.body.Get()) {
        pos = body->Position();
        rot = body->Rotation();
        return;
    }
    pos = item.GetTransform().Position();
    rot = item.GetTransform().Rotation();
}

}  // namespace

CombatDebugView::CombatDebugView() { m_Sb.reserve(k_TextCapacity); }

CombatDebugView::~CombatDebugView() {
    // A newer view may already hold the slot, and an older one that goes away must not clear it.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

void CombatDebugView::OnCreate() {
    s_Instance = this;
    // The setting can only switch the view on; a switch that is already on survives a new view.
    if (GameConfig::Instance().debugViewOnStart) s_Enabled = true;
}

void CombatDebugView::OnDestroy() {
    if (s_Instance.Get() == this) s_Instance = nullptr;
    // The handler calls the static Toggle, so a subscription that outlived its view would keep
    // flipping the switch, and beside a new view's subscription one gesture would flip it twice.
    m_Toggled.Unsubscribe();
}

void CombatDebugView::Toggle() {
    s_Enabled = !s_Enabled;
    if (!s_Enabled) {
        if (CombatDebugView* view = Instance()) view->ReleaseAll();
    }
    eng::LogInfo("[Quillmarch] Debug view {}", s_Enabled ? "ON" : "OFF");
}

void CombatDebugView::ReleaseAll() {
    for (HitEntry& entry : m_Hits) {
        if (WorldText* label = entry.label.Get()) {
            label->Object().SetActive(false);
            m_LabelPool.push_back(entry.label);
        }
    }
    m_Hits.clear();
}

// Reuses the oldest pooled label that still exists and clones the template only when none is left,
// so the number of labels follows the most hits shown at once. Null means the hit goes unlabelled.
WorldText* CombatDebugView::TakeLabel() {
    while (!m_LabelPool.empty()) {
        WorldText* pooled = m_LabelPool.front().Get();
        m_LabelPool.pop_front();
        if (pooled) {
            pooled->Object().SetActive(true);
            return pooled;
        }
    }
    if (!labelTemplate) return nullptr;
    eng::GameObject* made =
        labelTemplate.Instantiate(GetTransform().Position(), eng::Quat::Identity(), &GetTransform());
    if (!made) return nullptr;
    SetLayerBelow(made->GetTransform(), Layers::DebugViz);
    WorldText* label = made->GetComponent<WorldText>();
    // A clone without the text component at its root is of no use and would otherwise stay in the
    // scene, one more for each hit.
    if (!label) eng::Scene::Destroy(*made);
    return label;
}

void CombatDebugView::AddHit(const HitReport& r) {
    if (!s_Enabled) return;
    WorldText* label = TakeLabel();
    if (label) {
        label->GetTransform().SetPosition(r.point + eng::k_Up * k_LabelRise);
        LabelText(r, m_Sb);
        label->SetText(m_Sb, LabelColor(r));
    }
    // Stored even without a label, so the cross and depth lines still appear.
    m_Hits.push_back(HitEntry{r, eng::Time::Now() + static_cast<double>(hitLifetime), eng::Ref<WorldText>(label)});
}

void CombatDebugView::AddClash(const ClashReport& r) {
    if (!s_Enabled) return;
    DebugLines::Cross(r.point, r.parry ? k_ParryCross : k_ClashCross, r.parry ? k_Magenta : k_Cyan, k_ClashFor);
    DebugLines::Line(r.point, r.point + r.normal * k_ClashNormal, k_Cyan, k_ClashFor);
}

void CombatDebugView::AddServerSweeps(std::span<const CombatSimulation::DebugSweep> sweeps) {
    if (!s_Enabled) return;
    for (const CombatSimulation::DebugSweep& s : sweeps) {
        switch (s.kind) {
            case 1:
                DebugLines::Line(s.bladeBase, s.bladeTip, k_SweepContact, k_SweepContactFor);
                break;
            case 2:
                DebugLines::Line(s.bladeBase, s.bladeTip, k_SweepClash, k_SweepContactFor);
                break;
            default:
                DebugLines::Line(s.bladeBase, s.bladeTip, k_SweepMiss, k_SweepMissFor);
                break;
        }
    }
}

eng::Color CombatDebugView::LabelColor(const HitReport& r) {
    if (r.blocked) return k_Cyan;
    return r.damage >= 1.0f ? eng::Color{1.0f, 1.0f, 1.0f, 1.0f} : k_Grey;
}

eng::Color CombatDebugView::Heat(float k) {
    // The far ends of the scale as the 8-bit colours they were picked as: 235/255 green, 4/255 blue.
    constexpr float k_YellowGreen = 0.92156863f;
    constexpr float k_YellowBlue = 0.015686275f;
    // Green and blue fade together while red stays full: k = 0.5 gives a green of about 0.46.
    // Values outside 0 to 1 take the nearer end.
    const float c = 1.0f - eng::Clamp01(k);
    return {1.0f, k_YellowGreen * c, k_YellowBlue * c, 1.0f};
}

eng::Color CombatDebugView::TrailColor(float speed) {
    if (speed < k_SlowTip) return k_SlowTrail;
    // The scale starts at 1.5 m/s with yellow and reaches full red at 12 m/s; 6.75 m/s lies
    // halfway.
    return Heat((speed - k_SlowTip) / k_FastTipRange);
}

eng::Color CombatDebugView::HitColor(const HitReport& r) { return r.blocked ? k_Cyan : Heat(r.damage / k_FullDamage); }

eng::Color CombatDebugView::RegionColor(RegionType region) {
    constexpr int k_Colors = static_cast<int>(std::size(s_RegionColors));
    // Wraps a value past the table, so 5 takes the first colour again.
    return s_RegionColors[static_cast<int>(region) % k_Colors];
}

void CombatDebugView::OnFrame() {
    // The rig may come after the view, or be replaced; the gesture follows whichever rig is current.
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    // Comparing first makes one subscription per rig instead of one per frame.
    if (rig == m_Rig.Get()) return;
    m_Rig = rig;
    m_Toggled = rig ? rig->DebugToggled.Subscribe([] { Toggle(); }) : eng::Subscription();
}

void CombatDebugView::OnLateFrame() {
    if (!s_Enabled || !DebugLines::Instance()) return;
    DrawBodies();
    DrawItems();
    DrawHits();
}

void CombatDebugView::DrawBodies() const {
    const auto& volumes = GameConfig::Instance().anatomy.volumes;
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player == NetworkPlayer::Local() && player->IsLocalHuman()) continue;
        const BodyVolumes* body = player->GetDisplayVolumes();
        if (!body) continue;
        for (size_t j = 0; j < body->regions.size(); ++j) {
            // A region without an activity flag counts as inactive.
            if (j >= body->regionActive.size() || body->regionActive[j] == 0) continue;
            // Regions and configured volumes share their index, which is how a posed shape finds
            // its region's colour.
            eng::Color c = j < volumes.size() ? RegionColor(volumes[j].region) : s_RegionColors[0];
            c.a *= k_VolumeAlpha;
            DebugLines::Shape(body->regions[j], c);
        }
        for (const WorldShape& organ : body->organs) DebugLines::Shape(organ, s_Organ);
    }
}

void CombatDebugView::DrawItems() {
    const ShieldDefinition& shield = GameConfig::Instance().shield;
    const eng::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    for (const NetworkSword* item : NetworkSword::All()) {
        eng::Vec3 pos;
        eng::Quat rot = eng::Quat::Identity();
        ShownPose(*item, pos, rot);
        if (item->IsShield()) {
            const eng::Vec3 center = ShieldModel::Center(pos, rot, shield);
            DebugLines::Circle(center, rot * eng::k_Right, rot * eng::k_Up, shield.radius, white, k_ShieldSegments);
            DebugLines::Line(center, center + rot * eng::k_Forward * k_ShieldNormal, white);
            continue;
        }
        if (item->IsRanged()) continue;
        const SwordDefinition& def = item->Def();
        DebugLines::Line(BladeModel::Base(pos, rot, def), BladeModel::Tip(pos, rot, def), white);
        // Each segment joins a point to the one before it and takes the later point's speed, so a
        // trail of fewer than two points draws nothing.
        for (size_t i = 1; i < item->Trail.size(); ++i) {
            const NetworkSword::TrailPoint& later = item->Trail[i];
            DebugLines::Line(item->Trail[i - 1].tip, later.tip, TrailColor(later.speed));
        }
    }
}

void CombatDebugView::DrawHits() {
    const double now = eng::Time::Now();
    // Walks backwards so that erasing an entry shifts only those already handled.
    for (size_t i = m_Hits.size(); i-- > 0;) {
        HitEntry& entry = m_Hits[i];
        if (entry.until < now) {
            if (WorldText* label = entry.label.Get()) {
                label->Object().SetActive(false);
                // The label must reach the pool before the erase, which ends the entry's hold on
                // it.
                m_LabelPool.push_back(entry.label);
            }
            m_Hits.erase(m_Hits.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const HitReport& r = entry.r;
        DebugLines::Cross(r.point, k_HitCross, HitColor(r));
        DebugLines::Line(r.point, r.point + r.normal * k_HitNormal, k_HitNormalColor);
        const eng::Vec3 depth = r.point + r.penetrationDir * (r.depthCm / k_CmPerMetre);
        DebugLines::Line(r.point, depth, k_HitDepth);
        // Starts where the red line ends. With a depth of 4 cm and a path of 10 cm, red covers the
        // first 4 cm and the paler line the remaining 6.
        DebugLines::Line(depth, r.point + r.penetrationDir * (r.pathDepthCm / k_CmPerMetre), k_HitPath);
    }
}

}  // namespace qm
