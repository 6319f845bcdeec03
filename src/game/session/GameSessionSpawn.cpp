// Where players appear, and the player objects and weapons the server makes for them.

#include <limits>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameSession.h"
#include "game/session/SpawnPoint.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

// Keeps the cached points while each reference still resolves, and searches the scene again once
// one is lost or the list is empty. A point added while the others live is therefore not seen
// until one of them goes.
void GameSession::RefreshSpawns() {
    bool missing = m_Spawns.empty();
    for (const eng::Ref<SpawnPoint>& point : m_Spawns) missing = missing || !point;
    if (!missing) return;
    m_Spawns.clear();
    for (SpawnPoint* point : eng::Scene::FindAll<SpawnPoint>()) m_Spawns.emplace_back(point);
}

SpawnPoint* GameSession::Spawn(int32_t index, bool dummy) {
    RefreshSpawns();
    std::vector<SpawnSpot> spots;
    std::vector<SpawnPoint*> points;
    for (const eng::Ref<SpawnPoint>& ref : m_Spawns) {
        if (SpawnPoint* point = ref.Get()) {
            spots.push_back(point->Spot());
            // Both lists grow together, so the index Pick returns for spots names the same entry
            // in points even when a lost reference was skipped.
            points.push_back(point);
        }
    }
    const std::optional<size_t> picked = SpawnRules::Pick(spots, index, dummy);
    return picked ? points[*picked] : nullptr;
}

// Scores each point of the right kind by the horizontal distance to the nearest living player and
// takes the highest. Before jitter, points whose nearest players stand 3 and 7 away score 3 and 7,
// so the second wins. Height is ignored, and so are players without a display pose.
SpawnPoint* GameSession::SafestSpawn(const NetworkPlayer& player) {
    RefreshSpawns();
    SpawnPoint* best = nullptr;
    float bestScore = std::numeric_limits<float>::lowest();
    const bool bot = player.IsBot.Value();
    for (const eng::Ref<SpawnPoint>& ref : m_Spawns) {
        SpawnPoint* point = ref.Get();
        if (!point || point->dummy != bot) continue;
        const eng::Vec3 at = point->Position();
        float score = std::numeric_limits<float>::max();
        for (const NetworkPlayer* other : NetworkPlayer::All()) {
            if (other == &player || !other || other->IsDead() || !other->HasDisplayPose()) continue;
            const eng::Vec3 head = other->DisplayPose().headPos;
            const float dx = at.x - head.x;
            const float dz = at.z - head.z;
            score = std::min(score, std::sqrt(dx * dx + dz * dz));
        }
        // The jitter only breaks near ties; beside no live player the largest float absorbs it and
        // the first point in list order wins.
        score += m_Random.Next01() * SpawnRules::k_SafestJitter;
        if (score > bestScore) {
            bestScore = score;
            best = point;
        }
    }
    // With no point of the right kind, the choice falls to Spawn and the player's slot. That may
    // still give null, which Place turns into the origin with yaw 0.
    return best ? best : Spawn(player.ServerSlot, bot);
}

void GameSession::Place(const SpawnPoint* point, eng::Vec3& position, float& yaw) {
    position = point ? point->Position() : eng::Vec3{0.0f};
    yaw = point ? point->Yaw() : 0.0f;
}

int32_t GameSession::FreeSlot() const {
    std::vector<int32_t> taken;
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        // Bots are left out, so a dummy in slot 0 or 1 does not keep a human from taking that
        // number.
        if (player && !player->IsBot.Value()) taken.push_back(player->ServerSlot);
    }
    return SpawnRules::FreeSlot(taken);
}

// Returns a player that is set up but not yet spawned, or null. The callers fill in the name and
// the rest and then hand it to the session, so the first life and health are written before the
// spawn.
NetworkPlayer* GameSession::CreatePlayer(eng::Vec3 position, float yaw, int32_t slot, bool bot) {
    eng::NetSession* session = SessionOf();
    if (!session) return nullptr;
    eng::NetEntity* entity = session->Instantiate(playerTemplate, position, eng::Euler(0.0f, yaw, 0.0f));
    if (!entity) return nullptr;
    NetworkPlayer* player = entity->GetComponent<NetworkPlayer>();
    if (!player) {
        eng::LogError("[Quillmarch] The player template {} has no replicated player", playerTemplate);
        // The object was already instantiated, so without this it would stay in the scene with
        // nothing here holding it.
        eng::Scene::Destroy(entity->Object());
        return nullptr;
    }
    player->ServerSlot = slot;
    entity->Object().SetName(SpawnRules::ObjectName(bot, slot));
    player->IsBot.Set(bot);
    player->Life.Set(SpawnRules::FirstLife(position, yaw));
    const GameConfig& cfg = GameConfig::Instance();
    player->Health.Set(SpawnRules::FirstHealth(bot ? cfg.net.dummyHealth : cfg.anatomy.maxHealth));
    return player;
}

void GameSession::SpawnHuman(eng::ClientId clientId) {
    if (!IsServer()) return;
    const int32_t slot = FreeSlot();
    eng::Vec3 position;
    float yaw = 0.0f;
    Place(Spawn(slot, false), position, yaw);
    NetworkPlayer* player = CreatePlayer(position, yaw, slot, false);
    if (!player) return;
    // Only an account admitted through a valid ticket is anyone; the rest play as guests.
    std::optional<PlayerAccount> account = ServerAccounts::TryGet(clientId);
    // Clearing an unverified record here makes the name, body and weapon choices below all take
    // their guest path, with no second check of verified.
    if (account && !account->verified) account.reset();
    player->DisplayName.Set(PlayerName::From(
        SpawnRules::DisplayName(account ? std::optional<std::string_view>(account->displayName) : std::nullopt, slot)));
    player->Body.Set(account && account->body == "female" ? 1 : 0);
    eng::NetEntity* entity = player->Entity();
    entity->SetDestroyWithOwner(true);
    SessionOf()->Spawn(*entity, clientId);

    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    std::string primary = account ? account->primary : std::string();
    // An empty choice falls back to the catalog's starter, or to the built-in name when there is
    // no catalog. This serves guests as well as accounts with nothing chosen.
    if (primary.empty()) primary = catalog ? catalog->starterPrimary : std::string("sword");
    std::string secondary = account ? account->secondary : std::string();
    if (secondary.empty()) secondary = catalog ? catalog->starterSecondary : std::string("shield");
    SpawnLoadout(*player, clientId, primary, secondary);
    eng::LogInfo("[Quillmarch] Spawned {} for client {} in slot {}: {} + {}",
                 account ? fmt::format("{} ({})", account->displayName, account->accountId) : std::string("guest"),
                 clientId, slot, primary, secondary);
}

// Both callers spawn the player before this, and SpawnItem relies on that order when it writes the
// player's net id into each item.
void GameSession::SpawnLoadout(NetworkPlayer& player, eng::ClientId owner, const std::string& primary,
                               const std::string& secondary) {
    SpawnItem(player, owner, TemplateFor(primary, primaryTemplate), LoadoutSlot::Primary);
    if (!secondary.empty()) SpawnItem(player, owner, TemplateFor(secondary, secondaryTemplate), LoadoutSlot::Secondary);
}

std::string GameSession::TemplateFor(std::string_view weaponId, const std::string& fallback) const {
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    CatalogEntry entry;
    // An unknown id, a missing catalog and an entry without a template all end in the fallback set
    // in the scene.
    if (catalog && catalog->TryGet(weaponId, entry) && !entry.itemTemplate.empty()) return entry.itemTemplate;
    return fallback;
}

void GameSession::SpawnItem(NetworkPlayer& player, eng::ClientId owner, const std::string& itemTemplate,
                            LoadoutSlot slot) {
    if (itemTemplate.empty()) return;
    eng::NetSession* session = SessionOf();
    if (!session) return;
    eng::NetEntity* entity =
        session->Instantiate(itemTemplate, player.GetTransform().Position(), eng::Quat::Identity());
    if (!entity) return;
    NetworkSword* item = entity->GetComponent<NetworkSword>();
    if (!item) {
        eng::LogError("[Quillmarch] The item template {} has no held item", itemTemplate);
        eng::Scene::Destroy(entity->Object());
        return;
    }
    // The holster of that slot, so the item arrives where its owner will look for it.
    const ItemPose pose = player.HolsterPose(item, slot);
    entity->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    entity->Object().SetName(SpawnRules::ItemObjectName(player.Object().Name(), slot, item->kind));
    item->PlayerObjectId.Set(player.NetId());
    item->Slot.Set(static_cast<uint8_t>(slot));
    // Player id, slot and holster pose are already set by now, so the item enters the session tied
    // to its player and in its place.
    entity->SetDestroyWithOwner(true);
    session->Spawn(*entity, owner);
}

}  // namespace qm
