/*
 * Covers the decisions around spawning: which point and slot a player gets, whether a training
 * dummy joins, how the life state moves from birth to death to the next life, and what players and
 * items are called. Each rule is called directly with plain values, with no scene or network
 * behind it. The life test chains its calls, since DeadLife and NextLife each build on the state
 * returned before them; the other tests stand on their own.
 */
#include "game/session/rulings/SpawnRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/net/records/PlayerName.h"

namespace qm {
namespace {

TEST(SpawnRulesTest, AnIndexNamesItsPointAmongThoseOfTheWantedKindAndWrapsBothWays) {
    // Player points 0, 1, 2 are interleaved with dummy points, out of index order.
    const std::vector<SpawnSpot> spots = {{2, false}, {0, true}, {0, false}, {1, true}, {1, false}};
    struct Case {
        int32_t index;
        bool dummy;
        // The position in the spots list, not the point's own index.
        std::optional<size_t> picked;
    };
    const Case cases[] = {
        {0, false, 2},         {4, false, 4}, {-1, false, 0}, {-3, false, 2}, {INT32_MIN, false, 4},
        {INT32_MAX, false, 4}, {1, true, 3},  {-1, true, 3},  {2, true, 1},
    };
    // The index is taken modulo the number of points of the wanted kind, and the remainder is kept
    // from going negative. With three player points, 4 gives 1, and the point with index 1 sits at
    // position 4; -1 gives 2, found at position 0. INT32_MIN also gives 1, so the wrap must not
    // negate the index, which would overflow.
    for (const Case& c : cases) {
        EXPECT_EQ(SpawnRules::Pick(spots, c.index, c.dummy), c.picked) << c.index << (c.dummy ? " dummy" : "");
    }
}

TEST(SpawnRulesTest, PointsWhoseIndexesMatchNoRemainderGiveTheFirstOfTheirKind) {
    const std::vector<SpawnSpot> spots = {{9, true}, {5, false}, {7, false}};
    // Two player points leave a remainder of 0 or 1, but their indexes are 5 and 7, so the first
    // player point in the list, at position 1, is taken.
    EXPECT_EQ(SpawnRules::Pick(spots, 0, false), 1u);
    EXPECT_EQ(SpawnRules::Pick(spots, 1, false), 1u);
    EXPECT_EQ(SpawnRules::Pick(spots, 3, true), 0u);
    // A point of the other kind is not used as a substitute.
    EXPECT_EQ(SpawnRules::Pick(std::vector<SpawnSpot>{{0, false}}, 0, true), std::nullopt);
    EXPECT_EQ(SpawnRules::Pick({}, 0, false), std::nullopt);
}

TEST(SpawnRulesTest, AHumanTakesTheLowestSlotNoOtherHumanHolds) {
    EXPECT_EQ(SpawnRules::FreeSlot(std::vector<int32_t>{0, 2}), 1);
    EXPECT_EQ(SpawnRules::FreeSlot(std::vector<int32_t>{2, 1, 0}), 3);
    // A slot listed twice does no harm, and the search starts at 0, not at the lowest slot held.
    EXPECT_EQ(SpawnRules::FreeSlot(std::vector<int32_t>{1, 1}), 0);
    EXPECT_EQ(SpawnRules::FreeSlot({}), 0);
}

TEST(SpawnRulesTest, TheForcedDummyWinsAndOtherwiseOnlyALoneHumanWithTheSettingOnGetsOne) {
    struct Case {
        bool force, forbid, autoDummy;
        // Counts when neither option is given and the setting is on: then 0 or 1 human gets a
        // dummy and 2 do not.
        int32_t humans;
        bool wanted;
    };
    const Case cases[] = {
        {true, false, true, 2, true},     // "-dummy" keeps it beside two humans
        {true, true, false, 8, true},     // and wins over "-noDummy"
        {false, true, true, 1, false},    // "-noDummy" with one human
        {false, false, false, 1, false},  // setting off
        {false, false, true, 1, true},   {false, false, true, 0, true}, {false, false, true, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpawnRules::DummyWanted(c.force, c.forbid, c.autoDummy, c.humans), c.wanted)
            << c.force << c.forbid << c.autoDummy << " humans " << c.humans;
    }
}

TEST(SpawnRulesTest, ALifeRunsFromCreationThroughDeathToTheNextLifeWithTheLifeIdWrapping) {
    const eng::Vec3 first{1.0f, 0.0f, 2.0f};
    const PlayerLifeState born = SpawnRules::FirstLife(first, 90.0f);
    EXPECT_FALSE(born.dead);
    EXPECT_EQ(born.lifeId, 1);
    EXPECT_EQ(born.spawnPos, first);
    EXPECT_EQ(born.spawnYaw, 90.0f);
    EXPECT_EQ(born.wound, FatalWound{});  // every byte zero at creation

    FatalWound wound = FatalWound::From(DeathCause::BloodLoss);
    // Set to something other than zero, so that the reset in the next life can be seen.
    wound.killerObjectId = 77;
    const PlayerLifeState dead = SpawnRules::DeadLife(born, wound, 100.25, 5.0);
    EXPECT_TRUE(dead.dead);
    EXPECT_EQ(dead.lifeId, 1);
    EXPECT_EQ(dead.spawnPos, first);
    EXPECT_EQ(dead.cause, DeathCause::BloodLoss);
    EXPECT_EQ(dead.deathTime, 100.25);
    // The delay is added to the time of death: 100.25 + 5.0 = 105.25, which a double holds
    // exactly.
    EXPECT_EQ(dead.respawnTime, 105.25);
    EXPECT_EQ(dead.wound, wound);

    PlayerLifeState last = dead;
    // The largest 16-bit value: the next life id wraps to 0, not to the 1 that a first life starts
    // with.
    last.lifeId = 65535;
    const PlayerLifeState next = SpawnRules::NextLife(last, eng::Vec3{-3.0f, 0.0f, 4.0f}, 180.0f);
    EXPECT_FALSE(next.dead);
    EXPECT_EQ(next.lifeId, 0);
    EXPECT_EQ(next.spawnPos, (eng::Vec3{-3.0f, 0.0f, 4.0f}));
    EXPECT_EQ(next.spawnYaw, 180.0f);
    EXPECT_EQ(next.cause, DeathCause::None);
    EXPECT_EQ(next.deathTime, 0.0);
    EXPECT_EQ(next.respawnTime, 0.0);
    // Nothing of the old wound may reach the new life; killerObjectId was 77 and has to be back at
    // 0.
    EXPECT_EQ(next.wound.region, FatalWound::None);
    EXPECT_EQ(next.wound.organ, FatalWound::None);
    EXPECT_EQ(next.wound.impactType, FatalWound::None);
    EXPECT_EQ(next.wound.weapon, FatalWound::None);
    EXPECT_EQ(next.wound.bone, FatalWound::None);
    EXPECT_EQ(next.wound.killerObjectId, 0u);
    EXPECT_EQ(SpawnRules::NextLife(born, {}, 0.0f).lifeId, 2);
}

TEST(SpawnRulesTest, AFreshHealthRecordIsFullAndOtherwiseEmpty) {
    // Fields not set here keep their defaults, so the comparison also fails if FirstHealth fills
    // in anything beyond the two amounts.
    HealthState expected;
    expected.health = 200.0f;
    expected.maxHealth = 200.0f;
    EXPECT_EQ(SpawnRules::FirstHealth(200.0f), expected);
}

TEST(SpawnRulesTest, NamesAreCutToWholeCharactersThatFitTheReplicatedSlot) {
    const std::string forty(40, 'a');
    // Twenty two-byte letters survive the 28-character cut as 40 bytes; the 29-byte slot then keeps
    // fourteen of them (28 bytes) rather than half of the fifteenth.
    std::string accented;
    for (int i = 0; i < 20; ++i) accented += "\xC3\xA9";
    struct Case {
        // No account gives a guest name counted from one, so slot 2 is "Guest 3". An empty account
        // name is still a name and is shown as it is.
        std::optional<std::string> account;
        int32_t slot;
        std::string shown;
    };
    const Case cases[] = {
        {std::nullopt, 2, "Guest 3"},     {std::nullopt, 0, "Guest 1"},          {std::string("Ada"), 4, "Ada"},
        {forty, 0, std::string(28, 'a')}, {accented, 0, accented.substr(0, 28)}, {std::string(""), 1, ""},
    };
    for (const Case& c : cases) {
        // The view points into the string held by the case, which outlives the call.
        const std::optional<std::string_view> account =
            c.account ? std::optional<std::string_view>(*c.account) : std::nullopt;
        const std::string shown = SpawnRules::DisplayName(account, c.slot);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), PlayerName::k_MaxBytes);
        // The name must come back from the replicated slot unchanged, which shows that DisplayName
        // has already cut it far enough.
        EXPECT_EQ(PlayerName::From(shown).Text(), shown);
    }
}

TEST(SpawnRulesTest, ObjectNamesCountSlotsFromOne) {
    EXPECT_EQ(SpawnRules::ObjectName(false, 2), "Player3");
    // The dummy's name carries no slot number.
    EXPECT_EQ(SpawnRules::ObjectName(true, 1), "TrainingDummy");
    EXPECT_EQ(SpawnRules::ItemObjectName("Player1", LoadoutSlot::Primary, ItemKind::Sword), "Player1_Primary_Sword");
    EXPECT_EQ(SpawnRules::ItemObjectName("TrainingDummy", LoadoutSlot::Secondary, ItemKind::Shield),
              "TrainingDummy_Secondary_Shield");
}

}  // namespace
}  // namespace qm
