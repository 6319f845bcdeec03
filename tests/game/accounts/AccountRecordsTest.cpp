// The account records as JSON: what the service may leave out, what makes a body unreadable, and
// the exact text the program sends.

#include "game/accounts/AccountRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how account records are read from JSON and written back to it. Reading forgives what is
// absent and is strict about what is present: missing, null and unknown members still give a
// record with defaults, while a member of the wrong type or range gives no record at all. Writing
// puts out default values too, in a fixed order, so whole texts can be compared. The last test
// joins both directions on one payload.
TEST(AccountRecordsTest, MissingMembersKeepTheirDefaultsAndUnknownOnesAreIgnored) {
    const std::optional<ProfileDto> profile =
        RecordFromJson<ProfileDto>(R"({"accountId":"a1","coins":35,"level":9,"extra":{"x":[1,2]}})");
    // The assertion stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->accountId, "a1");
    EXPECT_EQ(profile->coins, 35);
    EXPECT_EQ(profile->turnStyle, "snap");
    EXPECT_EQ(profile->body, "male");
    EXPECT_THAT(profile->owned, IsEmpty());
    EXPECT_FALSE(profile->onboarded);

    const std::optional<CatalogResponse> catalog = RecordFromJson<CatalogResponse>("{}");
    ASSERT_TRUE(catalog);
    EXPECT_THAT(catalog->weapons, IsEmpty());
    EXPECT_EQ(catalog->killReward, 0);

    const std::optional<ServerEventRequest> event = RecordFromJson<ServerEventRequest>(R"({"kind":"join"})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->category, "mod");
    // Not every default is zero: an unset player count is -1, which stays distinct from a count of
    // 0.
    EXPECT_EQ(event->players, -1);

    const std::optional<TicketPayload> payload = RecordFromJson<TicketPayload>(R"({"acc":"x","owned":null})");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->v, 1) << "a null member counts as missing";
    EXPECT_THAT(payload->owned, IsEmpty());
}

TEST(AccountRecordsTest, NestedRecordsAndListsAreRead) {
    const std::optional<AuthResponse> auth = RecordFromJson<AuthResponse>(
        R"({"token":"t","expiresIn":86400,"profile":{"displayName":"Ada","owned":["sword","axe"],"banUntil":9000000000}})");
    ASSERT_TRUE(auth);
    ASSERT_TRUE(auth->profile);
    EXPECT_EQ(auth->profile->displayName, "Ada");
    EXPECT_THAT(auth->profile->owned, ElementsAre("sword", "axe"));
    // 9000000000 is above 4294967295, the largest unsigned 32-bit value, so a narrower field would
    // fail or wrap here.
    EXPECT_EQ(auth->profile->banUntil, 9000000000) << "a 64-bit field takes a value beyond 32 bits";
    EXPECT_FALSE(RecordFromJson<AuthResponse>(R"({"token":"t"})")->profile) << "no profile member, no profile";

    const std::optional<CatalogResponse> catalog = RecordFromJson<CatalogResponse>(
        R"({"weapons":[{"id":"axe","price":40},{"id":"mace","price":60.0}],"killReward":25})");
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->weapons.size(), 2u);
    EXPECT_EQ(catalog->weapons[1].id, "mace");
    EXPECT_EQ(catalog->weapons[1].price, 60) << "a whole number written with a fraction part is still whole";
    EXPECT_EQ(catalog->killReward, 25);
}

TEST(AccountRecordsTest, UnreadableTextsGiveNoRecord) {
    // Each text breaks one thing. 2147483648 is one more than a signed 32-bit integer holds; 1.5
    // is not whole, unlike the 60.0 accepted above; one wrong element spoils a list; 1 does not
    // pass for true; and the byte ff cannot occur in UTF-8.
    const char* unreadable[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        R"({"coins":"many"})",
        R"({"coins":2147483648})",
        R"({"coins":1.5})",
        R"({"owned":["sword",3]})",
        R"({"owned":"sword"})",
        R"({"onboarded":1})",
        R"({"accountId":"a)",
        "{\"accountId\":\"\xff\"}",
    };
    for (const char* text : unreadable) {
        EXPECT_FALSE(RecordFromJson<ProfileDto>(text)) << text;
    }
    EXPECT_FALSE(RecordFromJson<AuthResponse>(R"({"token":"t","profile":{"coins":true}})"))
        << "a bad nested record fails the whole answer";
}

TEST(AccountRecordsTest, RequestsAreWrittenWholeInFieldOrder) {
    // The empty secondary is written out and not dropped, so the receiver sees every member of the
    // request.
    EXPECT_EQ(RecordToJson(LoadoutRequest{"axe", ""}), R"({"primary":"axe","secondary":""})");
    AuthRequest auth;
    auth.deviceId = "d";
    auth.secret = "s";
    EXPECT_EQ(RecordToJson(auth), R"({"deviceId":"d","secret":"s","platform":"","clientVersion":""})");
    ServerEventRequest event;
    event.kind = "join";
    EXPECT_EQ(RecordToJson(event), R"({"category":"mod","kind":"join","account":"","shard":0,"players":-1,"text":""})");
    ViolationRequest violation;
    // The space after the escape matters: a hex escape takes in all hex digits that follow, so a b
    // directly behind it would become part of the byte. Writing turns the byte into U+FFFD, ef bf
    // bd in UTF-8, whereas reading refuses the same byte.
    violation.detail = "bad \xff byte";
    violation.kicked = true;
    EXPECT_EQ(RecordToJson(violation),
              "{\"account\":\"\",\"shard\":0,\"kind\":\"\",\"detail\":\"bad \xef\xbf\xbd byte\",\"points\":0,"
              "\"kicked\":true}")
        << "a byte that is not UTF-8 is replaced, not a failure";
}

TEST(AccountRecordsTest, APayloadSurvivesWritingAndReading) {
    TicketPayload payload;
    payload.acc = "acct-7";
    // A letter outside ASCII takes two bytes in UTF-8 and has to come back unchanged.
    payload.name = "Brünhild";
    payload.pri = "axe";
    payload.owned = {"sword", "shield", "axe"};
    payload.body = "female";
    payload.exp = 1'900'000'000;
    payload.nonce = "n1";
    const std::optional<TicketPayload> read = RecordFromJson<TicketPayload>(RecordToJson(payload));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->acc, payload.acc);
    EXPECT_EQ(read->name, payload.name);
    EXPECT_EQ(read->owned, payload.owned);
    EXPECT_EQ(read->body, "female");
    EXPECT_EQ(read->exp, payload.exp);
    EXPECT_EQ(read->nonce, "n1");
}

}  // namespace
}  // namespace qm
