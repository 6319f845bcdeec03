// The server's copy of a bow or crossbow: each queued request is checked against the poses the
// server recorded at its time, and an accepted shot is launched through the combat authority.
#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/combat/Ballistics.h"
#include "game/net/records/BladeSample.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/rulings/RangedRules.h"

namespace qm {

namespace {

std::string_view KindName(RangedWeapon::RequestKind kind) {
    switch (kind) {
        case RangedWeapon::RequestKind::Nock:
            return "Nock";
        case RangedWeapon::RequestKind::Release:
            return "Release";
        case RangedWeapon::RequestKind::Cock:
            return "Cock";
        case RangedWeapon::RequestKind::Load:
            return "Load";
        case RangedWeapon::RequestKind::Fire:
            return "Fire";
    }
    // Reached only by a value outside the enumeration, as the switch names all of its kinds.
    return "Unknown";
}

eng::Vec3 At(const BladeSample& w, eng::Vec3 local) { return w.position + w.rotation * local; }

// Both ends count as inside.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

// Drops state that belongs to an earlier life, then handles each queued request whose time the
// pose history covers or which has waited long enough. Without a player, combat authority or
// simulation the queue is emptied, so nothing old is judged later.
void RangedWeapon::ServerStep() {
    NetworkSword* sword = item.Get();
    NetworkPlayer* player = sword ? sword->Player() : nullptr;
    ServerCombat* sc = ServerCombat::Instance();
    if (!player || !sc || !sc->Simulation()) {
        m_Pending.clear();
        return;
    }
    const uint16_t life = player->Life.Value().lifeId;
    // A new life starts with nothing nocked, cocked or loaded, even if the death itself was not
    // seen by a step. The time of the last shot is kept, so the cooldown carries over.
    if (life != m_SvLife || player->IsDead()) {
        m_SvNocked = false;
        m_SvCocked = false;
        m_SvLoaded = false;
        m_SvLife = life;
    }
    const double now = ServerCombat::ServerNow();
    const double unscaled = eng::Time::UnscaledNow();
    // The index advances only past a request that stays; after an erase the next one has moved
    // into the same slot. A request still waiting does not hold up those behind it.
    for (size_t i = 0; i < m_Pending.size();) {
        // A copy, because the element is erased before the request is handled.
        const Request r = m_Pending[i];
        const bool waited = unscaled - static_cast<double>(r.received) > static_cast<double>(k_QueueWait);
        // After k_QueueWait the request is handled without the history, and it is then refused if
        // a pose it needs cannot be sampled.
        if (!waited && !sc->HistoryCovers(*player, *sword, r.t1)) {
            ++i;
            continue;
        }
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (player->IsDead()) continue;
        const std::optional<std::string> refusal = ServerHandle(r, now, *sc, *player);
        if (refusal && m_Cfg.logHitsToConsole) {
            eng::LogInfo(fmt::format("[Quillmarch] {0} {1} {2} rejected: {3}", player->Object().Name(),
                                     CombatNames::Of(sword->kind), KindName(r.kind), *refusal));
        }
    }
}

// Checks what all kinds share first: the stamps, the weapon in hand, a usable drawing hand and its
// pose at t1. The switch then applies the rules of the kind and changes the server's copy of the
// state. Distances are measured in the recorded poses, not the present ones.
std::optional<std::string> RangedWeapon::ServerHandle(const Request& r, double now, ServerCombat& sc,
                                                      NetworkPlayer& p) {
    NetworkSword* sword = item.Get();
    if (!sword) return std::string("weapon not held at that time");
    const SwordDefinition& d = Def();
    const NetConfig& net = m_Cfg.net;
    if (!RangedRules::StampsInRange(r.t0, r.t1, now, net.maxFutureStamp, net.maxPastStamp)) {
        return std::string("timestamp out of range");
    }
    BladeSample w;
    if (!sc.TrySampleItem(*sword, r.t1, w) || !w.Held()) return std::string("weapon not held at that time");
    // The drawing hand is derived from who held the weapon at the request's time, so changing
    // hands since then does not matter.
    const Hand drawing = w.HoldingHand() == Hand::Left ? Hand::Right : Hand::Left;
    if (!p.Dismember.Value().HandUsable(drawing)) return std::string("drawing hand is gone");
    eng::Vec3 h;
    if (!sc.TrySampleHand(p, drawing, r.t1, h)) return std::string("no pose at that time");
    const bool bow = IsBow();

    switch (r.kind) {
        case RequestKind::Nock:
            if (!bow) return std::string("not a bow");
            if (eng::Length(h - At(w, d.nockLocal)) > ServerReach) return std::string("hand not at the string");
            m_SvNocked = true;
            // A repeated nock restarts the age that the release is checked against.
            m_SvNockTime = r.t1;
            return std::nullopt;
        case RequestKind::Release: {
            if (!bow) return std::string("not a bow");
            // Too early a release leaves the nock for a later one.
            if (!m_SvNocked || !Within(r.t1 - m_SvNockTime, k_MinNockAge, k_MaxNockAge)) {
                return std::string("no arrow nocked");
            }
            // From here the arrow is spent, even when the cooldown, draw or line check below
            // refuses the shot, matching the owner, whose string is empty after letting go.
            m_SvNocked = false;
            if (r.t1 - m_SvLastShot < static_cast<double>(d.fireCooldown)) return std::string("too fast");
            const BowShotResult shot = Ballistics::BowShot(d, w.position, w.rotation, h);
            if (!shot.valid) return fmt::format("draw too short ({0:.2f} m)", shot.draw);
            if (shot.lateral > k_MaxLateral) return fmt::format("hand off the draw line ({0:.2f} m)", shot.lateral);
            // The cooldown runs between the stamps of accepted shots, so uneven arrival of the
            // requests does not shorten or stretch it.
            m_SvLastShot = r.t1;
            sc.LaunchProjectile(*sword, shot.shot.origin, shot.shot.velocity, r.t1, r.shotId, false);
            return std::nullopt;
        }
        case RequestKind::Cock: {
            if (bow) return std::string("not a crossbow");
            if (!Within(r.t1 - r.t0, k_MinCockTime, k_MaxCockTime)) return std::string("implausible cocking time");
            // The start of the pull is checked against the weapon's own pose at t0, since the
            // weapon may have moved while the string was drawn.
            BladeSample w0;
            eng::Vec3 h0;
            if (!sc.TrySampleItem(*sword, r.t0, w0) || !sc.TrySampleHand(p, drawing, r.t0, h0)) {
                return std::string("no history for cocking start");
            }
            if (eng::Length(h0 - At(w0, d.nockLocal)) > ServerReach)
                return std::string("string not taken at the front");
            if (eng::Length(h - At(w, d.latchLocal)) > ServerReach)
                return std::string("string not pulled to the latch");
            m_SvCocked = true;
            // A fresh span has no bolt on it yet, so an earlier load does not count for it.
            m_SvLoaded = false;
            return std::nullopt;
        }
        case RequestKind::Load:
            if (bow) return std::string("not a crossbow");
            // Loading depends on the server's own record of the span, so a refused cocking makes
            // the load and the shot after it fail too.
            if (!m_SvCocked) return std::string("not cocked");
            if (eng::Length(h - At(w, d.restLocal)) > ServerReach) return std::string("bolt not on the rail");
            m_SvLoaded = true;
            return std::nullopt;
        case RequestKind::Fire: {
            if (bow) return std::string("not a crossbow");
            if (!m_SvCocked || !m_SvLoaded) return std::string("not cocked and loaded");
            // Unlike the bow, a refusal here leaves the crossbow cocked and loaded, because both
            // flags are cleared only after this check.
            if (r.t1 - m_SvLastShot < static_cast<double>(d.fireCooldown)) return std::string("too fast");
            m_SvLastShot = r.t1;
            m_SvCocked = false;
            m_SvLoaded = false;
            const LaunchShot shot = Ballistics::CrossbowShot(d, w.position, w.rotation);
            sc.LaunchProjectile(*sword, shot.origin, shot.velocity, r.t1, r.shotId, true);
            return std::nullopt;
        }
    }
    // Reached only by a kind outside the enumeration, since every case above returns.
    return std::string("unknown request");
}

}  // namespace qm
