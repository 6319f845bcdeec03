// Admission to a room: guests, tickets, spent nonces, accounts already present and loadouts.

#include "game/accounts/ServerAccounts.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "game/accounts/JoinTicket.h"
#include "game/config/GameConfig.h"

namespace qm::test {
namespace {

using ::testing::Optional;

// Tickets in this file are signed with this text, and WithKey gives the server the same text, so a
// signature matches unless a test makes the ticket up.
constexpr std::string_view k_Key = "room-key";
// Passed to Admit and Prune as the current time, so expiry never depends on the clock of the
// machine.
constexpr int64_t k_Now = 1'700'000'000;  // Unix s

// A ticket that passes as it stands: both weapons are among the owned ones and it expires 60 s
// after k_Now. Tests then change one field or more to reach the rule they are after. The account
// and the nonce are arguments because a room refuses a repeat of either.
TicketPayload Payload(std::string account, std::string nonce) {
    TicketPayload payload;
    payload.acc = std::move(account);
    payload.name = "Ada";
    payload.pri = "sword";
    payload.sec = "shield";
    payload.owned = {"sword", "shield", "axe"};
    payload.exp = k_Now + 60;
    payload.nonce = std::move(nonce);
    return payload;
}

std::string Ticket(const TicketPayload& payload) { return JoinTicket::Sign(payload, k_Key); }

class ServerAccountsTest : public AccountsTest {
protected:
    // Restarts with the key in place. The option and its value go in front as two neighbouring
    // entries, so the caller's own options follow them unbroken.
    void WithKey(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"-serverKey", std::string(k_Key)});
        Restart(std::move(options));
    }
};

TEST_F(ServerAccountsTest, WithoutAKeyEveryoneComesInAsAGuest) {
    EXPECT_FALSE(ServerAccounts::ServerKey());
    EXPECT_TRUE(ServerAccounts::GuestsAllowed());
    // Admit returns the reason for a refusal, so nullopt means the player came in.
    EXPECT_EQ(ServerAccounts::Admit(3, "", k_Now), std::nullopt);
    // Properly signed, but with no key on the server the signature counts for nothing: the client
    // is a guest like the other two, and acct-1 is not recorded, as the last check of this test
    // shows.
    EXPECT_EQ(ServerAccounts::Admit(4, Ticket(Payload("acct-1", "n1")), k_Now), std::nullopt);
    EXPECT_EQ(ServerAccounts::Admit(5, "made-up.ticket", k_Now), std::nullopt);
    for (const uint64_t client : {3u, 4u, 5u}) {
        const std::optional<PlayerAccount> account = ServerAccounts::TryGet(client);
        ASSERT_TRUE(account);
        EXPECT_FALSE(account->verified);
        EXPECT_EQ(account->displayName, "Guest");
        EXPECT_EQ(account->primary, "sword");
        EXPECT_EQ(account->secondary, "shield");
        EXPECT_TRUE(account->accountId.empty());
    }
    EXPECT_FALSE(ServerAccounts::TryFindClient("acct-1"));
}

TEST_F(ServerAccountsTest, TheKeyComesFromTheOptionElseTheEnvironmentTrimmed) {
    ::setenv("QUILLMARCH_SERVER_KEY", "  from-env \n", 1);
    // Only the ends are trimmed: two spaces before and a space and newline after are dropped. The
    // variable stays set, so the restarts below show which source wins.
    EXPECT_THAT(ServerAccounts::ServerKey(), Optional(std::string("from-env")));
    Restart({"-serverKey", " from-option "});
    EXPECT_THAT(ServerAccounts::ServerKey(), Optional(std::string("from-option")));
    Restart({"-serverKey", ""});
    EXPECT_THAT(ServerAccounts::ServerKey(), Optional(std::string("from-env"))) << "an empty option gives way";
    ::setenv("QUILLMARCH_SERVER_KEY", " \t ", 1);
    EXPECT_FALSE(ServerAccounts::ServerKey()) << "white space alone is no key";
}

TEST_F(ServerAccountsTest, AKeyedRoomRefusesTicketlessPlayersUnlessGuestsAreAllowed) {
    WithKey();
    EXPECT_FALSE(ServerAccounts::GuestsAllowed());
    // The refusal text is compared whole, so a change of wording in Admit must be made here too. A
    // refused client leaves no record behind, hence the empty TryGet below.
    EXPECT_EQ(ServerAccounts::Admit(1, "", k_Now), "Sign in required: this server only admits players with an account");
    EXPECT_FALSE(ServerAccounts::TryGet(1));

    WithKey({"-allowGuests"});
    EXPECT_EQ(ServerAccounts::Admit(1, "", k_Now), std::nullopt);
    EXPECT_FALSE(ServerAccounts::TryGet(1)->verified);
    // Tickets are still checked.
    EXPECT_EQ(ServerAccounts::Admit(2, "forged.ticket", k_Now), "Account ticket rejected: bad signature");
    // Allowing guests does not turn ticket holders into guests: a good ticket still gives a
    // verified account.
    EXPECT_EQ(ServerAccounts::Admit(3, Ticket(Payload("acct-1", "n1")), k_Now), std::nullopt);
    EXPECT_TRUE(ServerAccounts::TryGet(3)->verified);
}

TEST_F(ServerAccountsTest, AValidTicketRecordsItsAccount) {
    WithKey();
    TicketPayload payload = Payload("acct-1", "n1");
    // An empty name is replaced by "Fighter", not by the "Guest" an unverified player gets. The
    // empty secondary below is a legal choice and must come back empty, not filled in.
    payload.name = "";
    payload.body = "female";
    payload.pri = "axe";
    payload.sec = "";
    ASSERT_EQ(ServerAccounts::Admit(9, Ticket(payload), k_Now), std::nullopt);
    const std::optional<PlayerAccount> account = ServerAccounts::TryGet(9);
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->verified);
    EXPECT_EQ(account->accountId, "acct-1");
    EXPECT_EQ(account->displayName, "Fighter");
    EXPECT_EQ(account->primary, "axe");
    EXPECT_EQ(account->secondary, "");
    EXPECT_EQ(account->owned, payload.owned);
    EXPECT_EQ(account->body, "female");
    EXPECT_THAT(ServerAccounts::TryFindClient("acct-1"), Optional(9u));
    // Accounts are found by the whole id; a leading part of it matches nobody.
    EXPECT_FALSE(ServerAccounts::TryFindClient("acct-"));

    // Anything but exactly "female" is male.
    payload.body = "Female";
    // Account and nonce both have to change here: acct-1 is still in the room and n1 is spent, so
    // the second ticket would be refused before its body could be looked at.
    payload.acc = "acct-2";
    payload.nonce = "n2";
    ASSERT_EQ(ServerAccounts::Admit(10, Ticket(payload), k_Now), std::nullopt);
    EXPECT_EQ(ServerAccounts::TryGet(10)->body, "male");

    // Removing the client must end both lookups, by client and by account; otherwise the account
    // could not join again.
    ServerAccounts::Remove(9);
    EXPECT_FALSE(ServerAccounts::TryGet(9));
    EXPECT_FALSE(ServerAccounts::TryFindClient("acct-1"));
}

TEST_F(ServerAccountsTest, ANonceIsSpentOnceEvenByARefusedTicket) {
    WithKey();
    TicketPayload badLoadout = Payload("acct-1", "n1");
    badLoadout.pri = "mace";
    const std::string ticket = Ticket(badLoadout);
    EXPECT_EQ(ServerAccounts::Admit(1, ticket, k_Now), "Invalid loadout: mace not owned");
    // The same client and ticket get another answer the second time. The nonce is therefore
    // recorded before the loadout is judged, and a refusal does not give it back.
    EXPECT_EQ(ServerAccounts::Admit(1, ticket, k_Now), "Account ticket already used");

    // Without a nonce a ticket may come again, while its account is not in the room.
    const std::string reusable = Ticket(Payload("acct-2", ""));
    EXPECT_EQ(ServerAccounts::Admit(2, reusable, k_Now), std::nullopt);
    ServerAccounts::Remove(2);
    EXPECT_EQ(ServerAccounts::Admit(3, reusable, k_Now), std::nullopt);
    EXPECT_EQ(ServerAccounts::Admit(4, reusable, k_Now), "This account is already in this room");
    // A new nonce does not help, since the rule is about the account: client 3 still holds acct-2.
    EXPECT_EQ(ServerAccounts::Admit(5, Ticket(Payload("acct-2", "fresh")), k_Now),
              "This account is already in this room");

    ServerAccounts::Clear();
    EXPECT_EQ(ServerAccounts::AccountCount(), 0u);
    EXPECT_EQ(ServerAccounts::NonceCount(), 0u);
    // The first ticket of the test is back to its first answer. Had n1 survived Clear, this would
    // say the ticket was already used.
    EXPECT_EQ(ServerAccounts::Admit(1, ticket, k_Now), "Invalid loadout: mace not owned")
        << "a stopped server forgets what it saw";
}

TEST_F(ServerAccountsTest, NoncesAreSweptOnlyWhenManyAndOnlyOnceExpired) {
    WithKey();
    // Many tickets of one account, each refused after its nonce is spent.
    TicketPayload first = Payload("acct-1", "n0");
    // This one is admitted and holds acct-1 for the rest of the test, which is what makes the
    // loop's tickets fail. Its nonce n0 expires at k_Now+60.
    ASSERT_EQ(ServerAccounts::Admit(1, Ticket(first), k_Now), std::nullopt);
    // Starts at 1 because n0 is already stored, so the loop ends with exactly k_PruneThreshold
    // nonces, the smallest number at which Prune sweeps. Ticket i expires at k_Now+i, which
    // spreads the expiries one second apart.
    for (size_t i = 1; i < ServerAccounts::k_PruneThreshold; ++i) {
        TicketPayload payload = Payload("acct-1", fmt::format("n{}", i));
        payload.exp = k_Now + static_cast<int64_t>(i);
        ASSERT_EQ(ServerAccounts::Admit(2, Ticket(payload), k_Now), "This account is already in this room");
    }
    ASSERT_EQ(ServerAccounts::NonceCount(), ServerAccounts::k_PruneThreshold);
    ServerAccounts::Prune(k_Now + 11);
    // Expiries k_Now+1 to k_Now+10 were earlier than now; k_Now+11 and later stay.
    EXPECT_EQ(ServerAccounts::NonceCount(), ServerAccounts::k_PruneThreshold - 10);
    // By now n0 and many others have expired, but ten fewer than the threshold are stored, so
    // nothing is swept.
    ServerAccounts::Prune(k_Now + 400);
    EXPECT_EQ(ServerAccounts::NonceCount(), ServerAccounts::k_PruneThreshold - 10) << "below the threshold";
}

// Checks the loadout rules twice, first with no weapon catalog and then with one, and ends by
// showing that Admit applies them.
TEST_F(ServerAccountsTest, LoadoutRules) {
    struct Case {
        std::string pri;
        std::string sec;
        std::vector<std::string> owned;
        std::string why;  // empty: valid
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            TicketPayload payload;
            payload.pri = c.pri;
            payload.sec = c.sec;
            payload.owned = c.owned;
            // Filled beforehand so that a valid loadout passes only if LoadoutValid empties the
            // text.
            std::string why = "left over";
            EXPECT_EQ(ServerAccounts::LoadoutValid(payload, why), c.why.empty()) << c.pri << "/" << c.sec;
            EXPECT_EQ(why, c.why) << c.pri << "/" << c.sec;
        }
    };
    // Without a weapon catalog only ownership counts.
    GameConfig::SetInstance(GameConfig::CreateDefault());
    // A shield as primary, the same item twice and an unknown rock are all fine or not by
    // ownership alone here; the catalog round below refuses each of those.
    check({
        {"", "shield", {"shield"}, "no primary weapon"},
        {"axe", "", {"sword"}, "axe not owned"},
        {"sword", "bow", {"sword"}, "bow not owned"},
        {"shield", "shield", {"shield"}, ""},
        {"rock", "", {"rock"}, ""},
    });

    GameConfig config = GameConfig::CreateDefault();
    WeaponCatalog catalog;
    CatalogEntry sword;
    sword.id = "sword";
    sword.kind = ItemKind::Sword;
    CatalogEntry shield;
    shield.id = "shield";
    shield.kind = ItemKind::Shield;
    CatalogEntry axe;
    axe.id = "axe";
    axe.kind = ItemKind::Axe;
    catalog.entries = {sword, shield, axe};
    // Unlike the sword and shield guests get without a catalog, so the Guest check below can tell
    // where the weapons came from.
    catalog.starterPrimary = "axe";
    catalog.starterSecondary = "sword";
    config.catalog = catalog;
    GameConfig::SetInstance(config);
    const std::string slots = "slot rules (shield only in the secondary slot, two different items)";
    // Every item is owned in these cases, so only the catalog can refuse them. The secondary need
    // not be a shield: axe with sword passes, and so does an axe alone.
    check({
        {"rock", "", {"rock"}, "unknown weapon rock"},
        {"sword", "rock", {"sword", "rock"}, "unknown weapon rock"},
        {"shield", "sword", {"sword", "shield"}, slots},
        {"sword", "sword", {"sword"}, slots},
        {"sword", "shield", {"sword", "shield"}, ""},
        {"axe", "sword", {"sword", "axe"}, ""},
        {"axe", "", {"axe"}, ""},
    });
    const PlayerAccount guest = ServerAccounts::Guest();
    EXPECT_EQ(guest.primary, "axe");
    EXPECT_EQ(guest.secondary, "sword");

    WithKey();
    // Set again after the restart, so that Admit judges by this catalog whatever configuration the
    // restart left.
    GameConfig::SetInstance(config);
    TicketPayload payload = Payload("acct-1", "n1");
    payload.pri = "shield";
    payload.sec = "sword";
    EXPECT_EQ(ServerAccounts::Admit(1, Ticket(payload), k_Now), "Invalid loadout: " + slots);
}

}  // namespace
}  // namespace qm::test
