#pragma once
// The program's own end-to-end test. Started with "-smoketest" and a role, each process plays one
// part of a scripted match without a headset (a room server, a victim, an attacker, a returning
// player): its local player is driven by a scripted pose source. It walks through numbered stages,
// checks what the server, the account service and its own view did, logs one line per stage, and
// ends with one pass or fail line and exit code 0 or 1. A "fighter" has no stages of its own: it
// joins the room named by "-connect" at once, without an account, and attacks whoever is nearest
// until its time is up, so that a full room can be measured.
//
// Sources: SmokeTest.cpp (detection, start, frame, stages, verdict, common checks),
// SmokeTestVictim.cpp (victim and host stages), SmokeTestAttacker.cpp (attacker stages),
// SmokeTestProp.cpp (the attacker's prop approach, throw and result), SmokeTestServer.cpp (server and
// returning stages), SmokeTestFighter.cpp (the fighter's join and watch).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/session/rulings/SmokeRules.h"

namespace qm {

class IPoseSource;
class NetworkPlayer;
class NetworkProp;
class NetworkSword;
class ScriptedPoseSource;

class SmokeTest final : public eng::Component {
public:
    static constexpr const char* k_ObjectName = "SmokeTest";
    static constexpr float k_ClientStartDelay = 7.0f;  // s of real time before the "client" role connects
    static constexpr float k_AttackerApproach = 0.9f;  // m
    static constexpr float k_PropApproach = 1.3f;      // m
    static constexpr float k_PropWalkSpeed = 2.5f;     // m/s
    static constexpr float k_CrateMinMass = 6.0f;      // kg
    static constexpr float k_CrateMaxMass = 14.0f;     // kg
    static constexpr float k_PropReach = 3.5f;         // m, horizontal, at which authority is asked for
    // m relative to the head. Held above the head, a level throw flies over the struck body's
    // blocker; at the chest it meets a guarding sword held out in front, and a crate thrown hard at
    // a blade bursts. This low, it comes in under the guard and the slung shield, at the legs.
    static constexpr float k_CarryHeight = -1.2f;
    static constexpr float k_CarryAhead = 0.75f;  // m along the torso's yaw
    static constexpr float k_CarrySpin = 1.0f;    // rad/s about the vertical
    static constexpr float k_ThrowSpeed = 9.0f;   // m/s, horizontal
    static constexpr float k_ThrowRange = 1.0f;   // m, horizontal, from the target's head
    static constexpr int32_t k_MaxThrows = 3;
    static constexpr int32_t k_KillReward = 20;      // coins
    static constexpr int32_t k_TwoKillBalance = 40;  // coins

    static bool Active() { return s_Active; }
    static const std::string& Role() { return s_Role; }
    static bool Victim() { return SmokeRules::IsVictim(s_Role); }

    // Before the first scene loads: reads the role and, when one is given, makes the test's object.
    static void Detect();
    // The local (non-bot) player's scripted source during a test.
    static void ConfigureLocalSource(ScriptedPoseSource& source);
    // The pose source of the player holding the item, or none.
    static IPoseSource* SourceOf(const NetworkSword* item);
    // The scripted body driving the player, or none when it has another source.
    static ScriptedPoseSource* ScriptedOf(const NetworkPlayer* player);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    eng::Routine Begin();
    eng::Routine Quit(bool pass);
    void Next(const std::string& text);
    void Finish(bool pass, const std::string& text);
    double Now() const;
    double InStage() const { return Now() - m_StageTime; }

    // Common checks.
    bool AccountReady(std::string_view name);
    bool InLobbyRoom() const;
    void ReadyStage(std::string_view name);
    bool DeathScreenOk();
    NetworkPlayer* OtherPlayer() const;
    // Owned item ids as the stage lines list them: "a,b,c".
    static std::string Joined(const std::vector<std::string>& ids);

    // Stage routines, once per frame.
    void ServerStages();
    void VictimStages();
    void ReturningStages();
    void AttackerStages();
    void FighterStages();
    void DeathRecord();
    void RespawnStage();
    void RestoredCheck();
    void SelfKill();
    void PropApproach();
    void PropThrow();
    void ThrowResult();

    static inline bool s_Active = false;
    static inline std::string s_Role;

    double m_Start = 0.0;  // real s; 0 until started
    double m_StageTime = 0.0;
    int32_t m_Stage = 0;
    float m_Timeout = SmokeRules::k_DefaultTimeout;
    bool m_Done = false;
    int32_t m_Connections = 0;
    int32_t m_Expect = SmokeRules::k_DefaultExpect;
    SmokeServerWatch m_Server;  // m_SawClients and m_EmptySince
    bool m_WasOnboarding = false;
    bool m_OnboardingLogged = false;
    double m_DeathSeenAt = 0.0;
    int32_t m_Deaths = 0;
    int32_t m_AwardsAtStart = 0;
    bool m_SuicideSent = false;
    std::string m_LastLine;
    eng::Ref<NetworkProp> m_Prop;
    eng::Ref<NetworkPlayer> m_PropTarget;
    float m_PropTargetHealth = 0.0f;
    double m_PropKnockBefore = 0.0;
    uint16_t m_PropLife = 0;
    int32_t m_PropTries = 0;
    bool m_PropChosen = false;
    std::vector<eng::Subscription> m_Subscriptions;  // the server's count of connections
};

}  // namespace qm
