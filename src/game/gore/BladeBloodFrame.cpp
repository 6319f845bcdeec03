/*
 * Runs the blood film for one frame: it coats rows that are inside bodies, measures how fast each
 * row moves, throws or drips drops, then dries the rows and uploads their colours. The order
 * matters, since the scan's fresh coats feed the motion pass, which finds the lowest wet row and
 * the tip speed that the drip step needs. Row positions are kept in m_PrevPoint from frame to
 * frame to give velocities. The film is shown only while some row carries more than k_CoatedRow.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/GameConfig.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

// Keeps the velocity division finite when a frame takes no time.
constexpr float k_MinDt = 0.0001f;      // s
constexpr float k_CoatedRow = 0.01f;    // least coat a row must carry to count
constexpr float k_DrippingRow = 0.15f;  // least coat times wetness that drips
constexpr float k_FlingingRow = 0.2f;   // least coat times wetness that flies off
// At 2 m/s above the cast-off speed and a 0.016 s frame, a row's chance is 0.016 * 9 * 2, about
// 0.29.
constexpr float k_FlingChance = 9.0f;   // per second per m/s above the cast-off speed
constexpr float k_FlingCoatLoss = 0.06f;
constexpr float k_FlingWetKeep = 0.92f;
constexpr float k_StillTip = 1.0f;    // m/s below which the blade drips
// One full, wet row gives a drop every 4 s; all 21 give about five a second.
constexpr float k_DripFill = 0.25f;   // per second per unit of coat
constexpr float k_DripDrop = 0.004f;  // m below the row a drop falls from
constexpr float k_DripSpeed = 0.2f;   // m/s straight down
constexpr float k_DripLife = 1.5f;    // s
constexpr float k_DripWetKeep = 0.97f;
constexpr float k_InsideDepth = 0.004f;  // m a row must be inside a body to get coated
// Measured from the blade's middle, so 0.5 would just reach its ends and 0.6 leaves a margin.
constexpr float k_ScanReach = 0.6f;      // share of the blade length added to a body's bound

}  // namespace

void BladeBlood::OnFrame() {
    eng::MeshRenderer* film = m_Renderer.Get();
    // The material may be given after creation (templates set it once the component exists).
    if (film && film->GetMaterial() != material.get()) film->SetMaterial(material);
    // While gore is off the rows keep their coat and do not dry, because the frame ends here.
    if (!m_Mesh || !GoreFX::On()) {
        if (film) film->SetForceRenderingOff(true);
        return;
    }
    const GoreConfig& cfg = *GoreFX::Config();
    const SwordDefinition& def = GameConfig::Instance().sword;
    const float dt = std::max(eng::Time::Delta(), k_MinDt);
    const double now = eng::Time::Now();
    const eng::Transform& t = GetTransform();
    const eng::Vec3 pos = t.Position();
    const eng::Quat rot = t.Rotation();

    if (now - m_LastScan > k_ScanInterval) {
        m_LastScan = now;
        const NetworkSword* sword = m_Sword.Get();
        const NetworkPlayer* holder = sword ? sword->Player() : nullptr;
        const eng::Vec3 middle = BladeModel::PointAt(pos, rot, def, 0.5f);
        for (NetworkPlayer* player : std::vector<NetworkPlayer*>(NetworkPlayer::All())) {
            // The holder is skipped so that their own body does not coat the blade. With no sword
            // or no player on it, holder is null and every living player is tested.
            if (!player || player == holder || player->IsDead()) continue;
            const BodyVolumes* volumes = player->GetDisplayVolumes();
            if (!volumes) continue;
            if (eng::Distance(volumes->boundCenter, middle) > volumes->boundRadius + k_ScanReach * def.bladeLength)
                continue;
            for (int i = 0; i < k_Rows; ++i) {
                const eng::Vec3 p = BladeModel::PointAt(pos, rot, def, std::min(FracOf(i), 1.0f));
                // Bounded by both arrays, so lists of different length are never read past the
                // shorter one.
                for (size_t r = 0; r < volumes->regions.size() && r < volumes->regionActive.size(); ++r) {
                    if (volumes->regionActive[r] == 0 || volumes->regions[r].Depth(p) < k_InsideDepth) continue;
                    m_Coat[static_cast<size_t>(i)] = 1.0f;
                    m_Wet[static_cast<size_t>(i)] = 1.0f;
                    m_Dirty = true;
                    // One region is enough to coat the row fully, so the others need no test.
                    break;
                }
            }
        }
    }

    m_Any = false;
    float sum = 0.0f;
    int lowest = -1;
    float lowestY = 0.0f;
    float tipSpeed = 0.0f;
    // Visits bare rows too: their positions must be stored before the coat test skips them, or a
    // row coated later would get its speed from an old point.
    for (int i = 0; i < k_Rows; ++i) {
        const auto r = static_cast<size_t>(i);
        const eng::Vec3 p = BladeModel::PointAt(pos, rot, def, std::min(FracOf(i), 1.0f));
        // On the first frame there is no earlier point, so the speed is zero and nothing is flung.
        const eng::Vec3 v = m_HasPrev ? (p - m_PrevPoint[r]) / dt : eng::Vec3(0.0f);
        m_PrevPoint[r] = p;
        const float speed = eng::Length(v);
        if (i == k_Rows - 1) tipSpeed = speed;
        if (m_Coat[r] <= k_CoatedRow) continue;
        m_Any = true;
        const float c = m_Coat[r] * m_Wet[r];
        // Lowest in world height, not along the blade, so a sword held point up drips from nearer
        // the hilt.
        if (c > k_DrippingRow && (lowest < 0 || p.y < lowestY)) {
            lowest = i;
            lowestY = p.y;
        }
        sum += c;
        // The random number is drawn only for rows that are wet and fast enough; the chance grows
        // with time and with the speed above the limit.
        if (c > k_FlingingRow && speed > cfg.castOffSpeed &&
            gore::Rng().Next01() < dt * k_FlingChance * (speed - cfg.castOffSpeed)) {
            const eng::Vec3 velocity = v * gore::Range(0.6f, 1.0f) + 0.4f * gore::InBall();
            GoreFX::Drop(p, velocity, gore::Range(cfg.dropSize.x, cfg.dropSize.y), gore::Range(0.8f, 1.4f));
            m_Coat[r] = std::max(0.0f, m_Coat[r] - k_FlingCoatLoss);
            m_Wet[r] *= k_FlingWetKeep;
            m_Dirty = true;
        }
    }
    m_HasPrev = true;

    if (lowest >= 0 && tipSpeed < k_StillTip) {
        m_DripAccum += dt * sum * k_DripFill;
        if (m_DripAccum >= 1.0f) {
            // Reset to zero instead of reduced by 1, so a long frame lets go one drop and the
            // surplus is dropped.
            m_DripAccum = 0.0f;
            const auto r = static_cast<size_t>(lowest);
            // By now m_PrevPoint holds this frame's positions, so the drop starts at the row's
            // present place.
            GoreFX::Drop(m_PrevPoint[r] - eng::Vec3(0.0f, k_DripDrop, 0.0f), eng::Vec3(0.0f, -k_DripSpeed, 0.0f),
                         gore::Range(cfg.dropSize.x, 0.8f * cfg.dropSize.y), k_DripLife);
            m_Wet[r] *= k_DripWetKeep;
            m_Dirty = true;
        }
    }

    if (!m_Any) {
        // Still needed with nothing to show: after Clear it sends the emptied colours, so old
        // blood does not flash up when the film next appears.
        UploadColors();
        if (film) film->SetForceRenderingOff(true);
        return;
    }
    // Both fall in a straight line: with a bladeDryTime of 60, a fully wet row is dry after 60 s.
    // The floor of 1 s rules out division by zero.
    const float dry = dt / std::max(1.0f, cfg.bladeDryTime);
    const float fade = dt / std::max(1.0f, cfg.bladeFadeTime);
    for (int i = 0; i < k_Rows; ++i) {
        const auto r = static_cast<size_t>(i);
        if (m_Coat[r] <= 0.0f) continue;
        m_Wet[r] = std::max(0.0f, m_Wet[r] - dry);
        m_Coat[r] = std::max(0.0f, m_Coat[r] - fade);
    }
    m_Dirty = true;
    UploadColors();
    if (film) film->SetForceRenderingOff(false);
}

}  // namespace qm
