// A hit report over real loopback sessions: the watching peer's copy of the victim shows the wound
// where it landed, with its site and its spurt, remembers the blade's velocity for the next cut,
// and the watcher's copy of the striking sword is coated where the blade went in.

#include <gtest/gtest.h>

#include "../../engine/replication/NetFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/Template.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/GoreFX.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace qm::test {
namespace {

// Plays one hit from a server to a watching client, both in this process and joined over loopback.
// The fixture registers templates for a player and a sword; the test spawns two bots and a sword
// on the server and waits until the watcher has copies of all three. One report sent through the
// victim then has to show on the watcher's side as a wound site, a gash, new particles and a
// coated blade. The gore hub, the configuration and the templates are shared by both sessions.
constexpr const char* k_Player = "feedback-player";
constexpr const char* k_Sword = "feedback-sword";

class CombatFeedbackNetTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        GoreFX::LocalGoreEnabled = true;
        // Objects are instantiated by this name, so it has to be registered before the first
        // Instantiate. The server's object and the watcher's copy get the same components this
        // way.
        eng::Templates::Register(k_Player, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            AvatarView& view = root.AddComponent<AvatarView>();
            player.avatar = &view;
            // Every bone hangs straight off the root at the same spot, 1 m up. That is enough
            // here, because bones are looked up by index and not by their place in a skeleton.
            for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
                eng::GameObject& bone =
                    eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &root.GetTransform());
                bone.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
                view.bones[i] = &bone;
            }
            Mannequin& body = root.AddComponent<Mannequin>();
            // The view and the body refer to each other, so both links are set. The test later
            // reaches the body through view.mannequin.
            body.view = view;
            view.mannequin = body;
        });
        eng::Templates::Register(k_Sword, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            eng::GameObject& blade = eng::GameObject::Create("Blade", &root.GetTransform());
            blade.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
            blade.AddComponent<eng::BoxCollider>().SetSize({0.045f, 0.84f, 0.008f});
            root.AddComponent<eng::Rigidbody>();
            root.AddComponent<SwordPhysicsFollower>();
            root.AddComponent<NetworkSword>().kind = ItemKind::Sword;
            root.AddComponent<BladeBlood>();
        });
        // Runs along with the network pumping, so that scene components get their frame and late
        // frame work while a test waits. Time is advanced first, so both phases see the new
        // frame's time.
        m_AlsoPump = [] {
            eng::Time::BeginFrame(1.0 / 90.0);
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
        };
    }
    void TearDown() override {
        // The hook is cleared before the sessions are taken down, so that no scene phase is run
        // from it during the base class's teardown.
        m_AlsoPump = nullptr;
        NetTest::TearDown();
        GoreFX::LocalGoreEnabled = true;
    }

    void MakeHub() {
        eng::GameObject& object = eng::GameObject::Create("GoreFX");
        // The object stays inactive until its materials are assigned, so the hub does not come
        // alive half configured.
        object.SetActive(false);
        object.AddComponent<eng::ParticleSystem>();
        GoreFX& fx = object.AddComponent<GoreFX>();
        const auto material = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "TestGore");
        // One material serves drops, decals and wounds, since the test counts and locates things
        // and never looks at a picture.
        fx.dropMaterial = material;
        fx.decalMaterial = material;
        fx.woundMaterial = material;
        object.SetActive(true);
        m_Hub = &fx;
    }

    NetworkPlayer& SpawnBot(eng::NetSession& server, eng::Vec3 at) {
        eng::NetEntity* object = server.Instantiate(k_Player, at, eng::Quat::Identity());
        // ASSERT_NE cannot be used in a function that returns a value, hence the EXPECT here.
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        // The bot flag and the life are set between Instantiate and Spawn, so the object already
        // carries them when it is spawned.
        player.IsBot.Set(true);
        PlayerLifeState life;
        life.lifeId = 1;
        life.spawnPos = at;
        player.Life.Set(life);
        EXPECT_TRUE(server.Spawn(*object, eng::k_ServerClientId));
        return player;
    }

    template <class T>
    static T* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        // Null means either that the object has not arrived in this session or that it lacks the
        // component. Both read as "not yet" in a wait condition.
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }

    GoreFX* m_Hub = nullptr;
};

TEST_F(CombatFeedbackNetTest, TheWatchersCopyOfTheVictimShowsTheWoundAndTheBladeIsCoated) {
    MakeHub();
    eng::NetSession& server = Server();
    eng::NetSession& watcher = Client("watcher", server.Port());
    NetworkPlayer& victim = SpawnBot(server, {0, 0, 0});
    NetworkPlayer& attacker = SpawnBot(server, {0, 0, 1.2f});
    eng::NetEntity* swordObject = server.Instantiate(k_Sword, {0, 1, 1}, eng::Quat::Identity());
    ASSERT_NE(swordObject, nullptr);
    NetworkSword& sword = *swordObject->GetComponent<NetworkSword>();
    // The sword names its holder by network id, so the attacker is spawned before this line.
    sword.PlayerObjectId.Set(attacker.NetId());
    ASSERT_TRUE(server.Spawn(*swordObject, eng::k_ServerClientId));

    NetworkPlayer* seen = nullptr;
    NetworkSword* seenSword = nullptr;
    // The pointers are looked up afresh on each try, and the wait ends only when the victim, the
    // sword and the attacker are all there.
    ASSERT_TRUE(PumpUntil([&] {
        seen = CopyOn<NetworkPlayer>(watcher, victim.NetId());
        seenSword = CopyOn<NetworkSword>(watcher, sword.NetId());
        return seen != nullptr && seenSword != nullptr && CopyOn<NetworkPlayer>(watcher, attacker.NetId());
    }));
    AvatarView& view = *seen->avatar.Get();
    Mannequin& body = *view.mannequin.Get();
    body.Build(GameConfig::Instance().avatar);
    // Taken before the report, so the later comparison sees only particles that the hit added.
    const int drops = m_Hub->Object().GetComponent<eng::ParticleSystem>()->ParticleCount();

    const auto& volumes = GameConfig::Instance().anatomy.volumes;
    // The report names the struck place by its index in the anatomy volumes, not by bone. The
    // search has no end check and relies on the default configuration having a chest volume.
    int chest = 0;
    while (volumes[static_cast<size_t>(chest)].bone != Bone::Chest) ++chest;
    eng::Transform& chestBone = *view.BoneTransform(Bone::Chest);
    HitReport r;
    r.attackerObjectId = attacker.NetId();
    r.victimObjectId = victim.NetId();
    r.weaponObjectId = sword.NetId();
    r.impactType = static_cast<uint8_t>(ImpactType::Slash);
    r.volume = static_cast<uint8_t>(chest);
    // The report carries a world position, here worked out from the watcher's own chest bone, so
    // it can be compared with that copy's decal below.
    r.point = chestBone.TransformPoint({0.0f, 0.1f, 0.12f});
    r.normal = {0, 0, 1};
    r.bladeVelocity = {4, 0, 0};
    r.bladeFlat = {0, 1, 0};
    // The fraction travels as a byte with 255 for the whole blade: 153 / 255 = 0.6.
    r.bladeFraction = 153;  // 0.6 along the blade
    r.damage = 25.0f;
    r.bleedRate = 1.5f;
    r.depthCm = 4.0f;
    victim.HitReportRpc(r);
    // A wound site is the sign that the report has arrived. Nothing is pumped after this, so the
    // checks below rely on the whole report being handled by then.
    ASSERT_TRUE(PumpUntil([&] { return !view.Sites().empty(); }));

    EXPECT_EQ(view.Sites()[0].bone, Bone::Chest);
    EXPECT_EQ(seen->LastHitBladeVelocity, eng::Vec3(4, 0, 0));
    EXPECT_GT(m_Hub->Object().GetComponent<eng::ParticleSystem>()->ParticleCount(), drops);
    bool gash = false;
    // The entries are references that can be empty. Decals keep their centre in bone space, so it
    // is turned back to world space and must lie within 3 cm of the reported point.
    for (const auto& w : body.Wounds()) {
        const WoundDecal* decal = w.Get();
        if (decal != nullptr && decal->Kind() == 0.0f &&
            eng::Distance(chestBone.TransformPoint(decal->localCenter), r.point) < 0.03f) {
            gash = true;
        }
    }
    EXPECT_TRUE(gash) << "a gash where the blade landed";

    // The coat spans the cut around 0.6 of the blade, and no further.
    const BladeBlood& film = *seenSword->Object().GetComponent<BladeBlood>();
    int coated = 0;
    for (int row = 0; row < BladeBlood::k_Rows; ++row) {
        if (film.Coat(row) <= 0.0f) continue;
        ++coated;
        EXPECT_NEAR(BladeBlood::FracOf(row), 0.6f, 0.16f) << row;
    }
    // Without this the loop would also pass on a blade with no coat at all, since it skips bare
    // rows.
    EXPECT_GT(coated, 0);
}

}  // namespace
}  // namespace qm::test
