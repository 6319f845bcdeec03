// A client that keeps to the wire but not to the game: through its own real session it sends every
// call and owner-written variable a client may send, with NaN, infinities, huge and tiny numbers,
// every byte where an enumeration goes and the ids of other players' objects, on its own objects
// and on the opponent's. Nobody may fall over, and no number that is not finite may reach another
// peer's copies, its view or its physics. The hostile client is the rig's, so its body is real and
// most of its bad records reach the server's deeper checks; the opponent's client watches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../../support/BladeRoom.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/gore/GorePiece.h"
#include "game/net/records/PropRecords.h"
#include "game/net/records/WireSupply.h"
#include "game/phys/NetworkProp.h"
#include "game/voice/PlayerVoice.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/RangedWeapon.h"

namespace qm::test {
namespace {

using eng::IsFinite;

constexpr float k_NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float k_Inf = std::numeric_limits<float>::infinity();
constexpr double k_NaND = std::numeric_limits<double>::quiet_NaN();
constexpr double k_InfD = std::numeric_limits<double>::infinity();

// Where a number goes: what cannot be a number, what overflows once squared, what underflows to
// zero and zero itself (a zero quaternion normalises to NaN), and a far but finite value.
constexpr std::array<float, 8> k_BadFloats{k_NaN, k_Inf, -k_Inf, 3.0e38f, -3.0e38f, 1.0e-45f, 0.0f, 1.0e7f};
// Where a time goes.
constexpr std::array<double, 8> k_BadTimes{k_NaND, k_InfD, -k_InfD, 1.0e300, -1.0e300, 0.0, -1.0, 1.0e9};
// Every byte is sent once in each call.
constexpr int k_Sends = 256;
constexpr double k_Settle = 0.3;      // s of game time for the last of a row to arrive and pass on
constexpr float k_ForearmMass = 1.6f;  // kg

// One call's worth of bad input, the k-th of a row.
struct Bad {
    int k = 0;
    uint8_t byte = 0;
    float f = 0.0f;
    double t = 0.0;
    uint64_t id = 0;
    eng::Vec3 v;
    eng::Quat q;
    // A pose of which only one half is bad, turn and turn about: a far place held square, or a
    // near place with a rotation that is no rotation.
    eng::Vec3 at;
    eng::Quat turn;
};

class HostileClientTest : public BladeRoom {
protected:
    GameConfig Config() const override {
        GameConfig config = GameConfig::CreateDefault();
        // Scored refusals would remove the client after a few rows; it must stay to send all of them.
        config.net.cheatKick = false;
        WeaponCatalog catalog;
        catalog.arrowTemplate = std::string(templates::k_Arrow);
        catalog.boltTemplate = std::string(templates::k_Bolt);
        config.catalog = catalog;
        return config;
    }
    bool AvatarsHaveBones() const override { return true; }
    bool PlayersHaveVoices() const override { return true; }

    void SetUp() override {
        BladeRoom::SetUp();
        if (HasFatalFailure()) return;
        eng::NetSession& server = *m_Server;
        const eng::ClientId hostile = m_Mine->LocalClientId();
        m_Bow = Arm(server, hostile, *m_Human, templates::k_Bow, LoadoutSlot::Secondary).NetId();
        m_Crossbow = Arm(server, hostile, *m_Human, templates::k_Crossbow, LoadoutSlot::Secondary).NetId();
        eng::NetEntity* crate = server.Spawn(templates::k_Crate, {0.6f, 0.4f, 0.5f}, eng::Quat::Identity(), hostile);
        ASSERT_NE(crate, nullptr);
        m_Crate = crate->Id();
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (eng::NetSession* peer : {m_Mine, m_Theirs}) {
                    if (!CopyOn<RangedWeapon>(*peer, m_Bow) || !CopyOn<RangedWeapon>(*peer, m_Crossbow) ||
                        !CopyOn<NetworkProp>(*peer, m_Crate)) {
                        return false;
                    }
                }
                return true;
            },
            k_RoomReady));
        KeepPeersApart();
        // A floor, its top at the players' feet.
        eng::GameObject& floor = eng::GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ASSERT_TRUE(floor.AddComponent<eng::BoxCollider>().SetSize({20.0f, 1.0f, 20.0f}));
        // A forearm of the opponent lies on the floor, as a cut leaves it, for the hostile client's
        // carries to name: each peer that is told of a carry puts it in the carrier's hand.
        eng::GameObject& forearm = eng::GameObject::Create("SeveredForearm");
        forearm.SetLayer(Layers::Gib);
        forearm.GetTransform().SetPosition({0.5f, 0.1f, 0.6f});
        ASSERT_TRUE(forearm.AddComponent<eng::BoxCollider>().SetSize({0.08f, 0.26f, 0.08f}));
        ASSERT_TRUE(forearm.AddComponent<eng::Rigidbody>().SetMass(k_ForearmMass));
        GorePiece::Tag(&forearm, m_Bot->NetId(), m_Bot->Life.Value().lifeId, GorePiece::k_Limb,
                       static_cast<uint8_t>(LimbChain::LeftArm));
        const uint64_t bot = m_Bot->NetId();
        m_Ids = {0,
                 m_Human->NetId(),
                 bot,
                 m_HumanSword->NetId(),
                 m_BotSword->NetId(),
                 m_Bow,
                 m_Crossbow,
                 m_Crate,
                 std::numeric_limits<uint64_t>::max(),
                 0xFFFFFFFFull,
                 (1ull << 32) | bot};
        PumpFor(k_Settle);
    }

    Bad BadAt(int k) const {
        Bad bad;
        bad.k = k;
        bad.byte = static_cast<uint8_t>(k);
        bad.f = k_BadFloats[static_cast<size_t>(k) % k_BadFloats.size()];
        bad.t = k_BadTimes[static_cast<size_t>(k / 3) % k_BadTimes.size()];
        bad.id = m_Ids[static_cast<size_t>(k) % m_Ids.size()];
        const float other = k_BadFloats[static_cast<size_t>(k + 3) % k_BadFloats.size()];
        bad.v = {bad.f, k % 2 ? 1.0f : other, 0.5f};
        switch (k % 3) {
            case 0: bad.q = eng::Quat(bad.f, bad.f, bad.f, bad.f); break;
            case 1: bad.q = eng::Quat(bad.f, 0.0f, 0.0f, 1.0f); break;
            default: bad.q = eng::Quat(0.0f, 0.0f, 0.0f, bad.f); break;
        }
        const bool badTurn = (k / 8) % 2 == 1;
        bad.at = badTurn ? eng::Vec3(0.05f, 0.02f, 0.1f) : bad.v;
        bad.turn = badTurn ? bad.q : eng::Quat::Identity();
        return bad;
    }

    // The hostile client's copies of the room's objects.
    NetworkPlayer* Own() const { return CopyOn<NetworkPlayer>(*m_Mine, m_Human->NetId()); }
    NetworkPlayer* Opponent() const { return CopyOn<NetworkPlayer>(*m_Mine, m_Bot->NetId()); }
    NetworkSword* OwnSword() const { return CopyOn<NetworkSword>(*m_Mine, m_HumanSword->NetId()); }
    NetworkSword* OpponentSword() const { return CopyOn<NetworkSword>(*m_Mine, m_BotSword->NetId()); }
    RangedWeapon* Bow() const { return CopyOn<RangedWeapon>(*m_Mine, m_Bow); }
    RangedWeapon* Crossbow() const { return CopyOn<RangedWeapon>(*m_Mine, m_Crossbow); }
    NetworkProp* Crate() const { return CopyOn<NetworkProp>(*m_Mine, m_Crate); }
    PlayerVoice* Voice() const { return CopyOn<PlayerVoice>(*m_Mine, m_Human->NetId()); }

    // A pose the server would take now: its last accepted one, stamped with the present.
    PoseSnapshot HonestPose() const {
        PoseSnapshot pose = m_Human->DisplayPose();
        pose.time = ServerCombat::ServerNow();
        return pose;
    }
    // Likewise a sample of the hostile's sword.
    BladeSample HonestSample() const {
        BladeSample sample = m_HumanSword->Remote.HasData() ? m_HumanSword->Remote.Latest() : BladeSample{};
        sample.time = ServerCombat::ServerNow();
        return sample;
    }

    std::vector<std::string> NonFinite() const;
    int64_t Scored() const {
        const CheatMonitor* monitor = m_Combat->MonitorOf(m_Human);
        int64_t sum = 0;
        if (monitor) {
            for (int32_t count : monitor->counts) sum += count;
        }
        return sum;
    }
    std::string Label(const eng::NetSession* session) const {
        return session && m_Labels.count(session) ? m_Labels.at(session) : std::string("?");
    }

    uint64_t m_Bow = 0;
    uint64_t m_Crossbow = 0;
    uint64_t m_Crate = 0;
    std::vector<uint64_t> m_Ids;
};

// Every number the peers hold of the room that another peer could have put there: each object's
// place in the world, each body's motion, and the replicated state and received samples of every
// player, item, prop and projectile on every peer.
std::vector<std::string> HostileClientTest::NonFinite() const {
    std::vector<std::string> found;
    const auto note = [&found](bool finite, const std::string& what) {
        if (!finite) found.push_back(what);
    };
    std::function<void(const eng::Transform&)> walk = [&](const eng::Transform& t) {
        note(IsFinite(t.Position()) && IsFinite(t.Rotation()) && IsFinite(t.LocalScale()),
             "object " + t.Object().Name());
        for (const eng::Transform* child : t.Children()) walk(*child);
    };
    for (const eng::GameObject* root : eng::Scene::Roots()) walk(root->GetTransform());
    for (const eng::Rigidbody* body : eng::Scene::FindAll<eng::Rigidbody>(true)) {
        note(IsFinite(body->Position()) && IsFinite(body->Rotation()) && IsFinite(body->Velocity()) &&
                 IsFinite(body->AngularVelocity()),
             "body of " + body->Object().Name());
    }
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        const std::string who = fmt::format("{}'s copy of player {}", Label(player->Session()), player->NetId());
        const PlayerLifeState& life = player->Life.Value();
        note(IsFinite(life.spawnPos) && IsFinite(life.spawnYaw) && IsFinite(life.deathTime) &&
                 IsFinite(life.respawnTime) && IsFinite(life.wound.point) && IsFinite(life.wound.impulse),
             who + ": life");
        const HealthState& health = player->Health.Value();
        note(IsFinite(health.health) && IsFinite(health.maxHealth) && IsFinite(health.bleedRate), who + ": health");
        const KnockState& knock = player->Knock.Value();
        note(IsFinite(knock.start) && IsFinite(knock.downFor) && IsFinite(knock.yaw), who + ": knock-down");
        note(IsFinite(player->LastHitBladeVelocity), who + ": last blow");
        if (player->HasDisplayPose()) {
            const PoseSnapshot& p = player->DisplayPose();
            note(IsFinite(p.time) && IsFinite(p.headPos) && IsFinite(p.headRot) && IsFinite(p.leftPos) &&
                     IsFinite(p.leftRot) && IsFinite(p.rightPos) && IsFinite(p.rightRot) && IsFinite(p.pelvisPos) &&
                     IsFinite(p.torsoYaw) && IsFinite(p.leftFoot) && IsFinite(p.rightFoot),
                 who + ": shown pose");
        }
    }
    for (const NetworkSword* item : NetworkSword::All()) {
        const std::string what = fmt::format("{}'s copy of item {}", Label(item->Session()), item->NetId());
        note(IsFinite(item->BorrowedAt.Value()), what + ": borrowed at");
        for (int i = 0; i < item->Remote.Count(); ++i) {
            const BladeSample s = item->Remote.Item(i);
            note(IsFinite(s.time) && IsFinite(s.position) && IsFinite(s.rotation) &&
                     (!s.Lodged() || (IsFinite(s.lodgePos) && IsFinite(s.lodgeRot))),
                 what + fmt::format(": received sample {}", i));
        }
    }
    for (const NetworkProp* prop : eng::Scene::FindAll<NetworkProp>(true)) {
        const std::string what = fmt::format("{}'s copy of prop {}", Label(prop->Session()), prop->NetId());
        const PropRest& rest = prop->Rest.Value();
        note(IsFinite(rest.position) && IsFinite(rest.rotation), what + ": rest");
        const PropHold& hold = prop->Hold.Value();
        note(IsFinite(hold.handPos) && IsFinite(hold.handRot) && IsFinite(hold.supportPos) &&
                 IsFinite(hold.supportRot),
             what + ": hold");
    }
    for (const Projectile* shot : eng::Scene::FindAll<Projectile>(true)) {
        const ProjectileState& s = shot->State.Value();
        note(IsFinite(s.origin) && IsFinite(s.velocity) && IsFinite(s.launchTime) &&
                 (!s.Stuck() || (IsFinite(s.stuckPos) && IsFinite(s.stuckRot))),
             fmt::format("{}'s copy of projectile {}", Label(shot->Session()), shot->NetId()));
    }
    return found;
}

// The pose a client streams, one field of an honest pose spoilt at a time.
PoseSnapshot SpoiltPose(PoseSnapshot p, const Bad& b) {
    switch (b.k % 17) {
        case 0: p.time = b.t; break;
        case 1: p.lifeId = static_cast<uint16_t>(b.k * 257); break;
        case 2: p.flags = static_cast<PoseFlags>(b.byte); break;
        case 3: p.headPos = b.v; break;
        case 4: p.headRot = b.q; break;
        case 5: p.leftPos = b.v; break;
        case 6: p.leftRot = b.q; break;
        case 7: p.rightPos = b.v; break;
        case 8: p.rightRot = b.q; break;
        case 9: p.pelvisPos = b.v; break;
        case 10: p.torsoYaw = b.f; break;
        case 11: p.leftFoot = b.v; break;
        case 12: p.rightFoot = b.v; break;
        case 13: p.leftGrip = p.rightTrigger = b.byte; break;
        case 14: p.rightGrip = p.leftTrigger = b.byte; break;
        case 15: p.viewDelayMs = static_cast<uint16_t>(b.k * 257); break;
        default: p.headPos.y = b.f; break;
    }
    return p;
}

// A blade sample, likewise; a lodged one names whatever the bad input names.
BladeSample SpoiltSample(BladeSample s, const Bad& b, int field) {
    switch (field % 9) {
        case 0: s.time = b.t; break;
        case 1: s.lifeId = static_cast<uint16_t>(b.k * 257); break;
        case 2: s.flags = static_cast<BladeFlags>(b.byte); break;
        case 3: s.position = b.v; break;
        case 4: s.rotation = b.q; break;
        default:
            s.flags = s.flags | BladeFlags::Lodged;
            s.lodgeTarget = b.id;
            s.lodgeBone = b.byte;
            s.lodgePos = field % 9 == 5 ? b.v : eng::Vec3(0.0f, 0.1f, 0.0f);
            s.lodgeRot = field % 9 == 6 ? b.q : eng::Quat::Identity();
            break;
    }
    return s;
}

// A hand byte, and a second enumeration byte beside it: in the first half of a row both are valid,
// so the call reaches its handler with the rest of its bad input; in the second half the hand byte
// runs through 128..255 and the other through 127..0, so the call must be refused as it is read.
uint8_t HandByte(const Bad& b) { return b.k < k_Sends / 2 ? static_cast<uint8_t>(b.k % 3) : b.byte; }
uint8_t OtherByte(const Bad& b) {
    return b.k < k_Sends / 2 ? static_cast<uint8_t>((b.k / 3) % 3) : static_cast<uint8_t>(255 - b.k);
}
WireHand HandOf(uint8_t byte) { return WireHand{static_cast<Hand>(byte)}; }

struct Row {
    const char* name;
    // Calls a frame: streams go no faster than a real client sends them, and what shows at once
    // in the world (a carried piece, a drop) is shown a frame each.
    int perFrame;
    std::function<void(const Bad&)> send;
    std::function<int64_t()> refusals;  // the server's count of what it refused of this row
    int64_t atLeast = 0;                // that count must grow at least this much
};

}  // namespace

TEST_F(HostileClientTest, BadNumbersEveryEnumerationByteAndOtherPlayersIdsInEveryCallHarmNobody) {
    const eng::NetStats& stats = m_Server->Stats();
    const auto malformed = [&stats] { return static_cast<int64_t>(stats.droppedMalformed); };
    const auto notAllowed = [&stats] { return static_cast<int64_t>(stats.droppedNotAllowed); };
    const auto scored = [this] { return Scored(); };
    const auto uncounted = [] { return int64_t{0}; };
    // Both weapons get each ranged call: each answers only its own kind's.
    const auto ranged = [this](const std::function<void(RangedWeapon&)>& call) {
        for (RangedWeapon* weapon : {Bow(), Crossbow()}) {
            if (weapon) call(*weapon);
        }
    };
    // Every other request is stamped honestly, just behind the present, so that it gets past the
    // time check into the weapon's steps and the server's history.
    const auto shotTime = [](const Bad& b) { return b.k % 2 ? ServerCombat::ServerNow() - k_RoomStep : b.t; };
    const auto nextTime = [](const Bad& b) { return k_BadTimes[static_cast<size_t>(b.k + 1) % k_BadTimes.size()]; };
    const auto cratePose = [this] {
        const NetworkProp* served = CopyOn<NetworkProp>(*m_Server, m_Crate);
        return served ? served->GetTransform().Position() : eng::Vec3(0.6f, 0.4f, 0.5f);
    };

    const std::vector<Row> rows = {
        {"pose stream", 1,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->SubmitPoseRpc(SpoiltPose(HonestPose(), b));
         },
         scored, 64},
        {"blade samples", 1,
         [this](const Bad& b) {
             NetworkSword* sword = OwnSword();
             if (!sword) return;
             BladeSampleBatch batch;
             batch.count = b.k % 8 - 1;  // -1 and 7 are sent as they are
             for (int i = 0; i < BladeSampleBatch::Capacity; ++i) {
                 BladeSample sample = HonestSample();
                 sample.time += i * k_RoomStep / BladeSampleBatch::Capacity;
                 batch.samples[static_cast<size_t>(i)] = SpoiltSample(sample, b, b.k + i);
             }
             sword->SubmitSamplesRpc(batch);
         },
         scored, 32},
        {"voice", 1,
         [this](const Bad& b) {
             PlayerVoice* voice = Voice();
             if (!voice) return;
             VoicePacketArg packet;
             packet.present = b.k % 5 != 0;
             packet.bytes.assign(static_cast<size_t>((b.k * 37) % 700), b.byte);
             voice->VoiceUpRpc(PackedU16{static_cast<uint16_t>(b.k * 257)}, packet);
         },
         uncounted, 0},
        {"report", 8,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->ReportPlayerRpc(b.id);
         },
         uncounted, 0},
        {"take supply", 8,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) {
                 own->TakeSupplyRpc(HandOf(HandByte(b)), WireSupply{static_cast<Supply>(OtherByte(b))});
             }
         },
         malformed, k_Sends / 2},
        {"stow supply", 8,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->StowSupplyRpc(HandOf(b.byte));
         },
         malformed, k_Sends - 3},
        {"press wound", 1,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->PressWoundRpc(HandOf(b.byte));
         },
         uncounted, 0},
        {"grapple", 8,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) {
                 own->GrappleRpc(HandOf(HandByte(b)), b.id, m_Ids[static_cast<size_t>(b.k / 3) % m_Ids.size()],
                                 HandOf(OtherByte(b)));
             }
         },
         malformed, k_Sends / 2},
        {"grapple end", 8,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->GrappleEndRpc(HandOf(b.byte));
         },
         malformed, k_Sends - 3},
        {"carry", 1,
         [this](const Bad& b) {
             NetworkPlayer* own = Own();
             if (!own) return;
             // Mostly the forearm that lies there, else whatever the bad input names.
             const bool forearm = b.k < k_Sends / 2 && b.k % 4 != 3;
             GoreCarry carry;
             carry.hand = static_cast<Hand>(HandByte(b));
             carry.kind = forearm ? GorePiece::k_Limb : OtherByte(b);
             carry.victim = forearm ? m_Bot->NetId() : b.id;
             carry.life = forearm ? m_Bot->Life.Value().lifeId : static_cast<uint16_t>(b.k % 3);
             carry.index = forearm ? static_cast<uint8_t>(LimbChain::LeftArm) : b.byte;
             carry.localPos = b.at;
             carry.localRot = b.turn;
             carry.heavy = (b.k / 16) % 2 == 1;
             own->CarryRpc(carry);
         },
         uncounted, 0},
        {"drop", 1,
         [this](const Bad& b) {
             if (NetworkPlayer* own = Own()) own->DropRpc(HandOf(HandByte(b)), b.k % 2 == 0, b.at, b.turn, b.v, -b.v);
         },
         malformed, k_Sends / 2},
        {"pull a lodged item out", 8,
         [this](const Bad& b) {
             if (NetworkSword* sword = OwnSword()) sword->RequestPullRpc(HandOf(b.byte));
         },
         malformed, k_Sends - 3},
        {"give a borrowed item back", 8,
         [this](const Bad&) {
             if (NetworkSword* sword = OwnSword()) sword->ReturnBorrowRpc();
         },
         uncounted, 0},
        {"ranged weapon's state", 1,
         [&](const Bad& b) {
             ranged([&b](RangedWeapon& w) { w.View.Set(RangedView{b.byte, static_cast<uint8_t>(255 - b.byte)}); });
         },
         uncounted, 0},
        {"nock", 8, [&](const Bad& b) { ranged([&](RangedWeapon& w) { w.NockRpc(shotTime(b)); }); }, uncounted, 0},
        {"release", 8,
         [&](const Bad& b) {
             ranged([&](RangedWeapon& w) { w.ReleaseRpc(PackedU16{static_cast<uint16_t>(b.k * 257)}, shotTime(b)); });
         },
         uncounted, 0},
        {"cock", 8, [&](const Bad& b) { ranged([&](RangedWeapon& w) { w.CockRpc(shotTime(b), nextTime(b)); }); },
         uncounted, 0},
        {"load", 8, [&](const Bad& b) { ranged([&](RangedWeapon& w) { w.LoadRpc(shotTime(b)); }); }, uncounted, 0},
        {"fire", 8,
         [&](const Bad& b) {
             ranged([&](RangedWeapon& w) { w.FireRpc(PackedU16{static_cast<uint16_t>(b.k * 257)}, shotTime(b)); });
         },
         uncounted, 0},
        {"prop motion", 1,
         [&](const Bad& b) {
             NetworkProp* crate = Crate();
             if (!crate) return;
             PropSample sample{ServerCombat::ServerNow(), cratePose(), eng::Quat::Identity(), eng::Vec3(0.0f)};
             switch (b.k % 4) {
                 case 0: sample.time = b.t; break;
                 case 1: sample.position = b.v; break;
                 case 2: sample.rotation = b.q; break;
                 default: sample.velocity = b.v; break;
             }
             crate->SubmitStateRpc(sample);
         },
         uncounted, 0},
        {"prop at rest", 1,
         [&](const Bad& b) {
             NetworkProp* crate = Crate();
             if (!crate) return;
             if (b.k % 2 == 0) {
                 crate->SubmitRestRpc(b.v, eng::Quat::Identity());
             } else {
                 crate->SubmitRestRpc(cratePose(), b.q);
             }
         },
         uncounted, 0},
        {"prop hold", 1,
         [this](const Bad& b) {
             NetworkProp* crate = Crate();
             if (!crate) return;
             PropHold hold;
             hold.holder = b.id;
             hold.hand = HandByte(b);
             hold.supportHand = OtherByte(b);
             hold.handPos = b.at;
             hold.supportPos = -b.at;
             hold.handRot = b.turn;
             hold.supportRot = b.turn;
             crate->SetHoldRpc(hold);
         },
         uncounted, 0},
        {"prop authority", 8,
         [this](const Bad& b) {
             if (NetworkProp* crate = Crate()) crate->RequestAuthorityRpc(b.k % 2 == 0);
         },
         uncounted, 0},
        {"prop blow", 8,
         [this](const Bad& b) {
             if (NetworkProp* crate = Crate()) crate->HitRpc(b.id, b.v, -b.v);
         },
         uncounted, 0},
        {"prop breaks", 8,
         [this](const Bad& b) {
             if (NetworkProp* crate = Crate()) crate->BreakRpc(b.v, b.v);
         },
         uncounted, 0},
        {"the opponent's player", 4,
         [this](const Bad& b) {
             NetworkPlayer* them = Opponent();
             if (!them) return;
             them->SubmitPoseRpc(HonestPose());
             them->ReportPlayerRpc(b.id);
             them->TakeSupplyRpc(HandOf(1), WireSupply{Supply::Bandage});
             them->StowSupplyRpc(HandOf(1));
             them->PressWoundRpc(HandOf(2));
             them->GrappleRpc(HandOf(1), m_Human->NetId(), 0, HandOf(2));
             them->GrappleEndRpc(HandOf(1));
             GoreCarry carry;
             carry.hand = Hand::Left;
             them->CarryRpc(carry);
             them->DropRpc(HandOf(1), false, b.v, b.q, b.v, b.v);
             them->DebugSuicideRpc();
         },
         notAllowed, 8 * k_Sends},
        {"the opponent's sword", 4,
         [this](const Bad& b) {
             NetworkSword* theirs = OpponentSword();
             if (!theirs) return;
             BladeSampleBatch batch;
             batch.count = 1;
             batch.samples[0] = SpoiltSample(HonestSample(), b, b.k);
             theirs->SubmitSamplesRpc(batch);
             theirs->ReturnBorrowRpc();
             theirs->RequestPullRpc(HandOf(b.byte));
         },
         [&] { return notAllowed() + malformed(); }, 2 * k_Sends - 3},
        {"its own death", 8,
         [this](const Bad&) {
             if (NetworkPlayer* own = Own()) own->DebugSuicideRpc();
         },
         uncounted, 0},
    };

    const std::vector<eng::Ref<eng::Component>> served{m_Human, m_Bot, m_HumanSword, m_BotSword};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int64_t before = row.refusals();
        for (int k = 0; k < k_Sends; ++k) {
            row.send(BadAt(k));
            if ((k + 1) % row.perFrame == 0) Pump();
        }
        PumpFor(k_Settle);
        ASSERT_TRUE(m_Server->IsRunning());
        ASSERT_TRUE(m_Mine->IsConnectedClient()) << "the hostile client was let go";
        ASSERT_TRUE(m_Theirs->IsConnectedClient()) << "the watching client lost the room";
        ASSERT_TRUE(StillServed(served)) << "the server let a player or an item of the room go";
        ASSERT_NE(CopyOn<NetworkPlayer>(*m_Theirs, m_Human->NetId()), nullptr);
        const std::vector<std::string> poisoned = NonFinite();
        ASSERT_THAT(poisoned, testing::IsEmpty());
        EXPECT_GE(row.refusals() - before, row.atLeast) << "fewer refusals counted than bad calls sent";
    }
}
}  // namespace qm::test
