#pragma once
// The server's game rules for a room: where a joining player appears, which player object and
// weapons it is given, what a death writes, when and where the dead come back, and the training
// dummy that keeps a lone player company. A scene singleton beside the network bootstrap; on a pure
// client every operation returns at once.
//
// Order: kills come from the combat authority and remote calls at any time and only write the life
// and schedule the respawn; respawns, the dummy's arrival and its removal happen in this component's
// own frame step, so nothing here despawns a player under another component's loop. The schedule is
// keyed by references, so a player that left is simply found gone.
//
// Sources: GameSession.cpp (instance, frame step, kills, respawns), GameSessionSpawn.cpp (spawn
// points, joining humans, player and item creation), GameSessionDummy.cpp (the training dummy).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/ScriptedPoseSource.h"

namespace eng {
class NetSession;
}  // namespace eng

namespace qm {

class GameNetwork;
class NetworkPlayer;
class NetworkSword;
class SpawnPoint;

class GameSession final : public eng::Component {
public:
    static constexpr float k_DummyCheckEvery = 0.2f;  // s of unscaled time
    static constexpr const char* k_ForceDummyOption = "-dummy";
    static constexpr const char* k_NoDummyOption = "-noDummy";

    static GameSession* Instance() { return s_Instance; }
    static void ForgetInstance() { s_Instance = nullptr; }
    // The replication layer runs as a server (or a host).
    static bool IsServer();
    // The server time when a session exists, else the local game time, s.
    static double ServerNow();
    // Spawned players that are not bots.
    static int32_t HumanCount();

    // Set in the scene.
    std::string playerTemplate;
    std::string primaryTemplate;
    std::string secondaryTemplate;

    ScriptedPoseSource::Mode DummyMode = ScriptedPoseSource::Mode::Guard;
    bool HasDummy() const;
    NetworkPlayer* Dummy() const;

    // A client was approved: its player and loadout.
    void SpawnHuman(eng::ClientId clientId);
    void Kill(NetworkPlayer* player, const FatalWound& wound);
    void Kill(NetworkPlayer* player, DeathCause cause);
    void Respawn(NetworkPlayer& player);
    void SpawnOrCycleDummy(int32_t nearSlot);
    void RemoveDummy();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void DummyRule();
    SpawnPoint* Spawn(int32_t index, bool dummy);
    SpawnPoint* SafestSpawn(const NetworkPlayer& player);
    static void Place(const SpawnPoint* point, eng::Vec3& position, float& yaw);
    int32_t FreeSlot() const;
    NetworkPlayer* CreatePlayer(eng::Vec3 position, float yaw, int32_t slot, bool bot);
    void SpawnLoadout(NetworkPlayer& player, eng::ClientId owner, const std::string& primary,
                      const std::string& secondary);
    std::string TemplateFor(std::string_view weaponId, const std::string& fallback) const;
    void SpawnItem(NetworkPlayer& player, eng::ClientId owner, const std::string& itemTemplate, LoadoutSlot slot);
    void RefreshSpawns();
    // The session this room runs on: the one beside it, else the process's current one.
    static eng::NetSession* SessionOf();

    static inline GameSession* s_Instance = nullptr;

    std::map<eng::Ref<NetworkPlayer>, double> m_RespawnAt;  // server time each is due
    std::vector<eng::Ref<NetworkPlayer>> m_Due;
    std::vector<eng::Ref<SpawnPoint>> m_Spawns;
    eng::Ref<NetworkPlayer> m_Dummy;
    bool m_ForceDummy = false;
    bool m_NoDummy = false;
    double m_NextDummyCheck = 0.0;  // unscaled s
    eng::Ref<GameNetwork> m_Network;
    eng::Random m_Random;  // the safest spawn's tie-breaking jitter
};

}  // namespace qm
