#pragma once
// A melee of several fighters standing in a ring within reach of one another, every one swinging
// a sword back and forth, with the server advancing the combat simulation at 90 frames a second.
// The benchmark times it; the tests replay it with a few extras switched on (held shields, a
// severed forearm, a knock-down, a death, clenched fists and arrows through the ring) and compare
// what comes out against what it gave before. Header-only.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/combat/CombatSimulation.h"
#include "game/config/GameConfig.h"
#include "support/PoseBuilder.h"

namespace qm::test {

inline constexpr double k_MeleeFrame = 1.0 / 90.0;  // s
inline constexpr double k_MeleeTick = 1.0 / 60.0;   // s between poses
inline constexpr float k_RingRadius = 0.6f;         // m from the centre of the melee: all within reach
inline constexpr double k_SwingTime = 0.35;         // s for one stroke across the front
inline constexpr uint16_t k_MeleeViewDelayMs = 100;
inline constexpr float k_SwingHeight = 1.35f;  // m, grip height of the highest forehand
inline constexpr float k_SwingLayer = 0.12f;   // m between the three heights of swing
inline constexpr float k_BackhandDrop = 0.1f;  // m the backhand runs under the forehand
inline constexpr double k_MeleeStart = 1.0;    // s, server time of the first frame

// What the melee adds to plain sword play.
struct MeleeExtras {
    bool shields = false;        // every second fighter holds a shield out in front in the left hand
    bool fists = false;          // the others clench their free left fist
    double cutAt = 0.0;          // s; fighter 1 loses its right forearm (0: never)
    double knockAt = 0.0;        // s; fighter 2 is knocked down (0: never)
    double deathAt = 0.0;        // s; fighter 3 dies (0: never)
    bool arrows = false;         // fighter 1 shoots an arrow step across the ring every frame
    float arrowStep = 1.4f;      // m an arrow travels in one step, through the whole ring
    float arrowRadius = 0.005f;  // m
};

class MeleeScene {
public:
    struct Fighter {
        int id = 0;
        int swordId = 0;
        int shieldId = -1;  // -1: none
        PoseSnapshot pose;
        SwingArc forehand;
        SwingArc backhand;
        BladeSample shield;  // the shield's pose, held still
        double phase = 0.0;  // s; fighters do not swing in step
    };

    explicit MeleeScene(int count, MeleeExtras extras = {})
        : m_Config(GameConfig::CreateDefault()), m_Sim(m_Config), m_Extras(extras) {
        for (int i = 0; i < count; ++i) {
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count);
            const eng::Vec3 at = eng::Euler(0.0f, angle, 0.0f) * eng::Vec3(0.0f, 0.0f, -k_RingRadius);
            const bool shieldBearer = extras.shields && i % 2 == 1;
            PoseBuilder player;
            player.Standing(at, angle).LifeId(1).ViewDelay(k_MeleeViewDelayMs);
            if (extras.fists && !shieldBearer) player.Controls(Hand::Left, 1.0f, 0.0f);
            Fighter f;
            f.id = i + 1;
            f.swordId = 100 + i;
            // Three heights of swing, so that not every blade meets every other in the middle and
            // the fighters are not all kept parried for good.
            const float height = k_SwingHeight - k_SwingLayer * static_cast<float>(i % 3);
            f.forehand = LevelSwing(player, Hand::Right, height, -70.0f, 70.0f, 0.0, k_SwingTime);
            f.backhand = LevelSwing(player, Hand::Right, height - k_BackhandDrop, 70.0f, -70.0f, 0.0, k_SwingTime);
            f.forehand.lifeId = 1;
            f.backhand.lifeId = 1;
            f.pose = player.Build();
            f.phase = 0.11 * i;
            m_Sim.BeginLife(f.id, 1);
            m_Sim.AddSword(f.swordId, f.id, ItemKind::Sword, nullptr);
            if (shieldBearer) {
                f.shieldId = 200 + i;
                f.shield.lifeId = 1;
                f.shield.flags = BladeFlags::Held | BladeFlags::Trusted | BladeFlags::HeldLeft;
                f.shield.rotation = player.Facing();
                f.shield.position =
                    player.ToWorld({-0.15f, 1.2f, 0.35f}) - f.shield.rotation * m_Config.shield.PlateCenterLocal();
                m_Sim.AddSword(f.shieldId, f.id, ItemKind::Shield, nullptr);
            }
            m_Fighters.push_back(f);
        }
    }

    // One frame, returning the seconds that Advance took (for the benchmark).
    double TimedStep() {
        Feed();
        const auto start = std::chrono::steady_clock::now();
        m_Sim.Advance(m_Now);
        const auto end = std::chrono::steady_clock::now();
        m_Hits += static_cast<int64_t>(m_Sim.Hits.size());
        return std::chrono::duration<double>(end - start).count();
    }
    // One frame without timing.
    void Step() {
        Feed();
        m_Sim.Advance(m_Now);
        m_Hits += static_cast<int64_t>(m_Sim.Hits.size());
    }

    bool LastFrameHit() const { return !m_Sim.Hits.empty(); }
    int64_t Hits() const { return m_Hits; }
    double Now() const { return m_Now; }
    const CombatSimulation& Sim() const { return m_Sim; }
    // The arrow steps shot in the last frame, in order, with whether each hit.
    const std::vector<ProjectileContact>& Arrows() const { return m_Arrows; }
    const std::vector<bool>& ArrowHits() const { return m_ArrowHits; }

private:
    void Feed() {
        m_Now = k_MeleeStart + k_MeleeFrame * static_cast<double>(m_Frame++);
        const bool poseTick = m_Now >= m_NextPose;
        for (Fighter& f : m_Fighters) {
            if (poseTick) {
                f.pose.time = m_Now;
                m_Sim.PushPose(f.id, f.pose);
                if (m_Extras.fists && f.shieldId < 0) m_Sim.PushFists(f.id, f.pose, true, false);
            }
            const double local = std::fmod(m_Now + f.phase, 2.0 * k_SwingTime);
            BladeSample s = local < k_SwingTime ? f.forehand.SampleAt(local) : f.backhand.SampleAt(local - k_SwingTime);
            s.time = m_Now;
            m_Sim.PushBlade(f.swordId, s);
            if (f.shieldId >= 0) {
                f.shield.time = m_Now;
                m_Sim.PushBlade(f.shieldId, f.shield);
            }
        }
        if (poseTick) m_NextPose += k_MeleeTick;
        Events();
        Shoot();
    }

    // Each event happens in the first frame at or after its time.
    void Events() {
        const auto due = [&](double at) { return at > 0.0 && m_Now >= at && m_Now - k_MeleeFrame < at; };
        if (due(m_Extras.cutAt) && m_Fighters.size() > 0) {
            DismemberState cut;
            cut.ApplyCut(Bone::ForearmR, 0.5f, eng::k_Up, false);
            m_Sim.SetDismember(m_Fighters[0].id, cut);
        }
        if (due(m_Extras.knockAt) && m_Fighters.size() > 1) {
            KnockState knock;
            knock.start = m_Now;
            knock.downFor = 1.0f;
            knock.yaw = 90.0f;
            knock.lifeId = 1;
            m_Sim.SetKnock(m_Fighters[1].id, knock);
        }
        if (due(m_Extras.deathAt) && m_Fighters.size() > 2) m_Sim.SetAlive(m_Fighters[2].id, false);
    }

    // An arrow step across the ring at chest height, its heading turning a little every frame.
    void Shoot() {
        m_Arrows.clear();
        m_ArrowHits.clear();
        if (!m_Extras.arrows || m_Fighters.empty()) return;
        const float heading = 37.0f * static_cast<float>(m_Frame);
        const eng::Vec3 dir = eng::Euler(0.0f, heading, 0.0f) * eng::k_Forward;
        const eng::Vec3 a = eng::Vec3(0.0f, 1.3f, 0.0f) - dir * (m_Extras.arrowStep * 0.5f);
        const eng::Vec3 b = a + dir * m_Extras.arrowStep;
        ProjectileContact hit;
        const bool struck =
            m_Sim.SweepProjectile(m_Fighters[0].id, a, b, m_Now, m_Extras.arrowRadius, dir * 50.0f, 0.045f, hit);
        m_Arrows.push_back(hit);
        m_ArrowHits.push_back(struck);
    }

    GameConfig m_Config;
    CombatSimulation m_Sim;
    MeleeExtras m_Extras;
    std::vector<Fighter> m_Fighters;
    std::vector<ProjectileContact> m_Arrows;
    std::vector<bool> m_ArrowHits;
    int64_t m_Frame = 0;
    double m_Now = k_MeleeStart;
    double m_NextPose = k_MeleeStart;
    int64_t m_Hits = 0;
};

}  // namespace qm::test
