#include "content/NetworkObjects.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/accounts/AccountService.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/session/GameNetwork.h"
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

    eng::Scene::CreateObject("NetClock").AddComponent<NetClockComponent>();
    eng::Scene::CreateObject("Accounts").AddComponent<AccountService>();
}

}  // namespace qm
