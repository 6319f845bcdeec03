#pragma once
// Kill rewards. On the server it remembers, for every player, the last opponent who wounded them;
// when a player dies it asks the reward rules whether the death earns the killer coins, posts the
// kill to the account service (signed, retried while the service cannot answer) and, when coins are
// granted, tells the killer's client. The service decides the amount.
//
// Sources: ServerProgression.cpp (wounds, deaths, forgetting), ServerProgressionPosts.cpp (the kill
// post routine).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/accounts/AccountRecords.h"
#include "game/accounts/BackendEndpoint.h"
#include "game/core/Enums.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/server/rulings/KillRewardRules.h"

namespace qm {

class NetworkPlayer;

class ServerProgression final : public eng::Component {
public:
    static constexpr std::string_view k_KillPath = "/v1/server/kill";
    static constexpr const char* k_NoKeyResult = "kill not reported: the server has no QUILLMARCH_SERVER_KEY";

    // The last opponent's wound on one victim.
    struct LastWound {
        eng::Ref<NetworkPlayer> attacker;
        uint64_t attackerObjectId = 0;
        std::string attackerAccount;  // empty for none
        bool attackerVerified = false;
        bool attackerBot = false;
        float time = 0.0f;  // game time, s
        ItemKind weapon = ItemKind::Sword;
    };

    static ServerProgression* Instance() { return s_Instance; }
    // A scene dropped without its callbacks (as tests do) must not leave the instance behind.
    static void ForgetInstance() { s_Instance = nullptr; }

    // A hit or a lodged blade wounded `victim`; wounds by oneself are not remembered.
    void RecordWound(NetworkPlayer* victim, NetworkPlayer* attacker, ItemKind weapon);
    // Right after the game rules marked `victim` dead with `wound`.
    void OnKill(NetworkPlayer* victim, const FatalWound& wound);
    // A player left: its own entry goes (entries naming it as attacker stay, and count as no killer
    // once its object is gone).
    void ForgetPlayer(const NetworkPlayer& player);

    int32_t Awarded() const { return m_Awarded; }
    int32_t Refused() const { return m_Refused; }
    const std::string& LastResult() const { return m_LastResult; }
    const std::string& Session() const { return m_Session; }
    size_t RememberedCount() const { return m_LastWound.size(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::Routine Report(KillRequest request, eng::Ref<NetworkPlayer> killer, std::string woundText, int attempt);
    const ServerBackend& Backend();

    static inline ServerProgression* s_Instance = nullptr;

    std::map<eng::Ref<NetworkPlayer>, LastWound> m_LastWound;  // by victim
    std::set<std::string> m_Rewarded;                          // kill ids already posted
    std::string m_Session;                                     // 12 hex digits, new for every component
    std::optional<ServerBackend> m_Backend;
    int32_t m_Awarded = 0;
    int32_t m_Refused = 0;
    std::string m_LastResult;
};

}  // namespace qm
