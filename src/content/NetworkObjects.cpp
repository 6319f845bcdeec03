/*
 * Creates four separate scene objects and wires the session parts together. The session owner,
 * status server and matchmaker come first because the network component takes their addresses, and
 * the session is then told by name which templates to use.
 */
#include "content/NetworkObjects.h"

#include "content/PlayerTemplate.h"
#include "content/items/ContentTemplates.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/accounts/AccountService.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerProgression.h"
#include "game/session/GameNetwork.h"
#include "game/session/GameSession.h"
#include "game/session/NetSessionOwner.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/ShardStatusServer.h"

namespace qm {

void BuildNetworkObjects() {
    eng::GameObject& network = eng::Scene::CreateObject("Network");
    NetSessionOwner& manager = network.AddComponent<NetSessionOwner>();
    ShardStatusServer& statusServer = network.AddComponent<ShardStatusServer>();
    ShardMatchmaker& matchmaker = network.AddComponent<ShardMatchmaker>();
    network.AddComponent<GameNetwork>().SetParts(&manager, &matchmaker, &statusServer);
    GameSession& session = network.AddComponent<GameSession>();
    // This is the constant RegisterPlayerTemplate registers under, so the session's name and the
    // registered one cannot drift apart.
    session.playerTemplate = k_PlayerTemplate;
    session.primaryTemplate = std::string(templates::k_Longsword);
    session.secondaryTemplate = std::string(templates::k_Shield);

    // The room's judge and paymaster exist in every role; they act only while serving.
    eng::GameObject& rules = eng::Scene::CreateObject("ServerRules");
    // Neither component is handed a role or a reference to the session here.
    rules.AddComponent<ServerCombat>();
    rules.AddComponent<ServerProgression>();

    eng::Scene::CreateObject("NetClock").AddComponent<NetClockComponent>();
    eng::Scene::CreateObject("Accounts").AddComponent<AccountService>();
}

}  // namespace qm
