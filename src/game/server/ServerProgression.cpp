/*
 * Decides at the moment of death whether a kill is worth posting for a reward. RecordWound keeps a
 * snapshot of the latest opponent for each victim, and OnKill consumes it, builds a context for
 * the reward rules and starts the post routine if they agree. The wound must therefore be recorded
 * before the death is handled. A session identifier made in OnCreate goes into the kill ids, and
 * the set of ids already accepted stops a death from being posted again.
 */
#include "game/server/ServerProgression.h"

#include <limits>

#include "engine/net/Crypto.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/accounts/ServerAccounts.h"
#include "game/combat/WoundText.h"
#include "game/config/GameConfig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/rulings/CombatNames.h"
#include "game/session/GameNetwork.h"

namespace qm {
namespace {

// Hooks the process reset during static initialisation, so that the static pointer doesn't outlast
// the component it points to.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { ServerProgression::ForgetInstance(); });
    return true;
}();

constexpr size_t k_SessionBytes = 16;  // a 128-bit identifier

// The account a player's owner was admitted with, none for a bot or a client without one.
std::optional<PlayerAccount> AccountOf(const NetworkPlayer& player) {
    if (player.IsBot.Value()) return std::nullopt;
    return ServerAccounts::TryGet(player.OwnerClientId());
}

std::string NewSession() {
    std::optional<std::vector<uint8_t>> bytes = eng::RandomBytes(k_SessionBytes);
    if (!bytes) {
        // Without the system's source the time still tells this run from the ones before it.
        const uint64_t now = static_cast<uint64_t>(eng::Time::RealNow() * 1.0e6);
        bytes = std::vector<uint8_t>(k_SessionBytes, 0);
        // The lowest byte goes first so that the fastest-changing part of the time survives the
        // cut below. A value of 0x0102 gives the bytes 02 01 00 and so on, and the 12 digits kept
        // are 020100000000.
        for (size_t i = 0; i < sizeof(now); ++i) (*bytes)[i] = static_cast<uint8_t>(now >> (8 * i));
    }
    return eng::Hex(*bytes).substr(0, kill_posts::k_SessionChars);
}

}  // namespace

void ServerProgression::OnCreate() {
    (void)k_InstanceResetRegistered;
    s_Instance = this;
    m_Session = NewSession();
}

void ServerProgression::OnDestroy() {
    // A newer component may have taken the pointer in its OnCreate; destroying an older one must
    // leave that in place.
    if (s_Instance == this) s_Instance = nullptr;
}

// A new wound replaces the previous one, so if A and then B wound the same victim, only B can be
// credited. The attacker's account and bot flag are copied now, so the later decision rests on who
// they were when they struck.
void ServerProgression::RecordWound(NetworkPlayer* victim, NetworkPlayer* attacker, ItemKind weapon) {
    if (!victim || !attacker || victim == attacker) return;
    const std::optional<PlayerAccount> account = AccountOf(*attacker);
    LastWound wound;
    wound.attacker = attacker;
    wound.attackerObjectId = attacker->NetId();
    wound.attackerAccount = account ? account->accountId : std::string();
    wound.attackerBot = attacker->IsBot.Value();
    // A bot never counts as verified, whatever account lookup its owner would give.
    wound.attackerVerified = account && account->verified && !wound.attackerBot;
    wound.time = static_cast<float>(eng::Time::Now());
    wound.weapon = weapon;
    m_LastWound.insert_or_assign(eng::Ref<NetworkPlayer>(victim), wound);
}

void ServerProgression::ForgetPlayer(const NetworkPlayer& player) {
    // The cast only serves to build the map key; the player isn't modified.
    m_LastWound.erase(eng::Ref<NetworkPlayer>(const_cast<NetworkPlayer*>(&player)));
}

void ServerProgression::OnKill(NetworkPlayer* victim, const FatalWound& wound) {
    if (!victim) return;
    std::optional<LastWound> last;
    const auto entry = m_LastWound.find(eng::Ref<NetworkPlayer>(victim));
    if (entry != m_LastWound.end()) {
        last = entry->second;
        // The entry is used up by the death, so a wound from this life can't earn credit for the
        // victim's next one.
        m_LastWound.erase(entry);
    }
    // Null when no opponent was recorded or when the attacker's object is gone; both count as a
    // death without a killer.
    NetworkPlayer* killer = last ? last->attacker.Get() : nullptr;
    // The id combines the session, the victim's object and its life number. The same death
    // therefore gives the same id again, while the next life gives a new one.
    const std::string killId = KillId(m_Session, victim->NetId(), victim->Life.Value().lifeId);

    KillContext context;
    // A debug death has no killer for the rules even if a wound was remembered, although the
    // killer's details are still filled in below.
    context.hasKiller = killer != nullptr && wound.cause != DeathCause::Debug;
    if (killer) {
        context.killerObjectId = last->attackerObjectId;
        context.killerIsBot = last->attackerBot;
        context.killerVerified = last->attackerVerified;
        context.killerAccount = last->attackerAccount;
        context.sinceLastWound = static_cast<float>(eng::Time::Now()) - last->time;
    } else {
        // The largest float keeps a death without a recorded killer outside any finite credit
        // window.
        context.sinceLastWound = std::numeric_limits<float>::max();
    }
    context.victimObjectId = victim->NetId();
    context.victimIsBot = victim->IsBot.Value();
    const std::optional<PlayerAccount> victimAccount = AccountOf(*victim);
    context.victimVerified = victimAccount && victimAccount->verified && !context.victimIsBot;
    context.victimAccount = victimAccount ? victimAccount->accountId : std::string();
    context.creditWindow = GameConfig::Instance().net.killCreditWindow;
    context.alreadyRewarded = m_Rewarded.count(killId) != 0;

    std::string reason;
    if (!KillRewardRules::Eligible(context, reason)) {
        ++m_Refused;
        m_LastResult = "no reward for " + victim->Object().Name() + "'s death: " + reason;
        eng::LogInfo("[Quillmarch] " + m_LastResult);
        return;
    }
    // Marked before any answer comes, so that one death is never posted twice.
    m_Rewarded.insert(killId);
    KillRequest request;
    request.killId = killId;
    request.killer = context.killerAccount;
    request.victim = context.victimAccount;
    const GameNetwork* network = GameNetwork::Instance();
    request.shard = network ? network->ShardId() : 0;
    // Reading `last` here relies on Eligible refusing a context whose hasKiller is false; if that
    // rule changes, this line needs a check of its own.
    request.weapon = std::string(CombatNames::Of(last->weapon));
    std::string woundText = WoundText::Describe(wound);
    // Copied rather than moved, because the routine also takes the text for its reward log line.
    request.wound = woundText;
    StartRoutine(Report(std::move(request), eng::Ref<NetworkPlayer>(killer), std::move(woundText), 0));
}

}  // namespace qm
