#pragma once
// The combat model made visible in the world, for tuning and for checking what the server decided:
// the other players' hit and organ volumes as wire outlines, every held blade as a line with a tip
// trail coloured by speed, shield plates as circles, and for each hit the server reports a label
// with the wound's numbers and marks for the impact point, the surface normal and the depth. Clashes
// get a cross and a normal; on a server or host the simulation's blade sweeps show as short-lived
// lines. Everything is drawn through the debug lines, on the debug layer that the capture and
// screenshot cameras leave out.
// The switch is a static so that the server's hit rules and the menus can read it without finding
// the component. One view per scene.
//
// Sources: CombatDebugView.cpp (switch, hits, clashes, sweeps, the frame's drawing),
// CombatDebugText.cpp (the hit label's text).

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "game/combat/CombatSimulation.h"
#include "game/net/records/Reports.h"

namespace qm {

class LocalPlayerRig;
class WorldText;

class CombatDebugView final : public eng::Component {
public:
    struct HitEntry {
        HitReport r;
        double until = 0.0;  // game time (s) at which the hit stops being shown
        eng::Ref<WorldText> label;
    };

    static constexpr float k_DefaultHitLifetime = 6.0f;  // s of game time
    static constexpr float k_LabelRise = 0.12f;          // m above the impact point
    static constexpr size_t k_TextCapacity = 256;        // characters the label builder starts with

    static constexpr float k_ClashFor = 2.0f;         // s a clash's marks stay
    static constexpr float k_ParryCross = 0.08f;      // m, half size
    static constexpr float k_ClashCross = 0.04f;      // m, half size
    static constexpr float k_ClashNormal = 0.15f;     // m
    static constexpr float k_SweepContactFor = 1.5f;  // s a sweep that touched something stays
    static constexpr float k_SweepMissFor = 0.25f;    // s a sweep through the air stays
    static constexpr float k_VolumeAlpha = 0.55f;     // of a region's colour on its outlines
    static constexpr int k_ShieldSegments = 24;
    static constexpr float k_ShieldNormal = 0.15f;  // m along the shield's forward axis
    static constexpr float k_SlowTip = 1.5f;        // m/s; a slower tip is drawn grey
    static constexpr float k_FastTipRange = 10.5f;  // m/s above the slow speed that reaches full red
    static constexpr float k_HitCross = 0.03f;      // m, half size
    static constexpr float k_FullDamage = 40.0f;    // hit points at which a hit's cross is full red
    static constexpr float k_HitNormal = 0.1f;      // m
    static constexpr float k_CmPerMetre = 100.0f;

    static inline const eng::Color s_RegionColors[5] = {
        {1.0f, 0.85f, 0.2f, 1.0f},  // head: yellow
        {1.0f, 0.5f, 0.1f, 1.0f},   // neck: orange
        {0.3f, 0.8f, 1.0f, 1.0f},   // torso: light blue
        {0.5f, 1.0f, 0.4f, 1.0f},   // arm: light green
        {0.75f, 0.5f, 1.0f, 1.0f},  // leg: lilac
    };
    static inline const eng::Color s_Organ{1.0f, 0.15f, 0.3f, 1.0f};

    static inline const eng::Color k_Cyan{0.0f, 1.0f, 1.0f, 1.0f};
    static inline const eng::Color k_Magenta{1.0f, 0.0f, 1.0f, 1.0f};
    static inline const eng::Color k_Grey{0.5f, 0.5f, 0.5f, 1.0f};
    static inline const eng::Color k_SlowTrail{0.5f, 0.5f, 0.5f, 0.6f};
    static inline const eng::Color k_SweepContact{1.0f, 0.55f, 0.1f, 0.9f};
    static inline const eng::Color k_SweepClash{0.2f, 1.0f, 1.0f, 0.9f};
    static inline const eng::Color k_SweepMiss{0.6f, 0.6f, 0.6f, 0.35f};
    static inline const eng::Color k_HitNormalColor{0.0f, 1.0f, 0.0f, 1.0f};
    static inline const eng::Color k_HitDepth{1.0f, 0.0f, 0.0f, 1.0f};
    static inline const eng::Color k_HitPath{1.0f, 0.5f, 0.5f, 0.4f};

    // Cloned for each hit label (a WorldText at its root); without one hits are marked unlabelled.
    eng::Template labelTemplate;
    float hitLifetime = k_DefaultHitLifetime;  // s of game time

    CombatDebugView();
    ~CombatDebugView() override;

    static CombatDebugView* Instance() { return s_Instance.Get(); }
    static bool Enabled() { return s_Enabled; }
    // Flips the switch; switching off puts every label away and forgets every hit.
    static void Toggle();

    // One hit report as received; kept only while the view is on.
    void AddHit(const HitReport& r);
    void AddClash(const ClashReport& r);
    // One server frame's blade sweeps.
    void AddServerSweeps(std::span<const CombatSimulation::DebugSweep> sweeps);

    // The label's lines for a report, written into `out` (cleared first).
    static void LabelText(const HitReport& r, std::string& out);
    static eng::Color LabelColor(const HitReport& r);
    // From yellow (k = 0) to red (k = 1): fast trails and heavy hits.
    static eng::Color Heat(float k);
    static eng::Color TrailColor(float speed);
    static eng::Color HitColor(const HitReport& r);
    static eng::Color RegionColor(RegionType region);

    const std::vector<HitEntry>& Hits() const { return m_Hits; }
    size_t PooledLabels() const { return m_LabelPool.size(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    WorldText* TakeLabel();
    void ReleaseAll();
    void DrawBodies() const;
    static void DrawItems();
    void DrawHits();

    static inline eng::Ref<CombatDebugView> s_Instance{};
    static inline bool s_Enabled = false;

    std::vector<HitEntry> m_Hits;
    std::deque<eng::Ref<WorldText>> m_LabelPool;
    std::string m_Sb;
    // The rig whose debug gesture (a held B or Y, a stick click, F1) toggles the view.
    eng::Ref<LocalPlayerRig> m_Rig;
    eng::Subscription m_Toggled;
};

}  // namespace qm
