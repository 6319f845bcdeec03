// The client's account: its device credential, what it tells the player, and the whole road from
// a first sign-in to a ticket that a room admits, against the real service on loopback.

#include "game/accounts/AccountService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>

#include <limits>

#include "AccountsFixture.h"
#include "engine/scene/Routine.h"
#include "engine/system/Log.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/JoinTicket.h"
#include "game/accounts/ServerAccounts.h"

namespace qm::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::Optional;
using State = AccountService::State;

// Exercises the account client at two depths. The tests on the plain fixture need no account
// process: they work on the stored credential, and on ban notices, awards and turn angles with
// profiles handed in directly. The tests on AccountClientTest launch the account program and run
// frames until each answer is in. One server key ties that second group together: the program
// receives it at launch, CreditKill signs with it, and the room code gets it through the
// environment before it admits a ticket.
constexpr std::string_view k_ServerKey = "test-key";

TEST_F(AccountsTest, TheCredentialIsKeptPerProfileAndAShortSecretIsReplaced) {
    EXPECT_EQ(AccountService::Key(), "quillmarch.device.default");
    const std::optional<DeviceCredential> made = AccountService::LoadOrCreateCredential();
    ASSERT_TRUE(made);
    // 32 hex digits are 16 bytes for the id, and 64 are 32 bytes for the secret.
    EXPECT_THAT(made->deviceId, MatchesRegex("[0-9a-f]{32}"));
    EXPECT_THAT(made->secret, MatchesRegex("[0-9a-f]{64}"));

    // Written out at once: a fresh start reads the same credential from the file.
    Restart({});
    const std::optional<DeviceCredential> again = AccountService::LoadOrCreateCredential();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->deviceId, made->deviceId);
    EXPECT_EQ(again->secret, made->secret);

    // This profile is a name given on the command line that becomes part of the settings key; it
    // has nothing to do with the player's ProfileDto.
    Restart({"-profile", "left"});
    EXPECT_EQ(AccountService::Key(), "quillmarch.device.left");
    EXPECT_NE(AccountService::LoadOrCreateCredential()->deviceId, made->deviceId) << "another profile, another device";

    // These two lengths sit on either side of the limit: a secret of 32 characters is kept, one of
    // 31 is replaced.
    const std::string secret31(31, 's');
    const std::string secret32(32, 's');
    eng::StoredSettings().SetString(AccountService::Key(), "my-device|" + secret32);
    const std::optional<DeviceCredential> kept = AccountService::LoadOrCreateCredential();
    // A stored id need not look like a generated one; my-device is taken as it stands.
    EXPECT_EQ(kept->deviceId, "my-device");
    EXPECT_EQ(kept->secret, secret32);
    // Besides the short secret, the list has an entry without an id, one of 64 characters without
    // a bar, and one that holds nothing. Each is replaced as a whole, so the old id is not carried
    // over to the new secret.
    for (const std::string& stored :
         {"my-device|" + secret31, "|" + secret32 + "x", secret32 + secret32, std::string()}) {
        eng::StoredSettings().SetString(AccountService::Key(), stored);
        const std::optional<DeviceCredential> replaced = AccountService::LoadOrCreateCredential();
        EXPECT_THAT(replaced->deviceId, MatchesRegex("[0-9a-f]{32}")) << stored;
        // The replacement must be in the settings already, or the next call would make yet another
        // device.
        EXPECT_EQ(eng::StoredSettings().GetString(AccountService::Key()), replaced->deviceId + "|" + replaced->secret);
    }
}

TEST_F(AccountsTest, ABanNoticeNamesItsEndAndItsReason) {
    const char* savedZone = ::getenv("TZ");
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv changes the variable.
    const std::optional<std::string> zone = savedZone ? std::optional<std::string>(savedZone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    Arguments({"-server"});  // switched off at start: no sign-in, the profile is the test's own
    AccountService& service = Spawn();
    // One frame lets the service run its start, where it finds itself switched off.
    eng::Application::StepFrame(k_FrameStep);
    EXPECT_FALSE(service.Enabled());
    EXPECT_EQ(service.Current(), State::Idle);
    EXPECT_EQ(service.BanNotice(), "");

    struct Case {
        bool banned;
        bool permanent;
        int64_t until;
        std::string reason;
        std::string notice;
    };
    // A date is named only for a ban that is not permanent and has a usable end. In UTC 1709647620
    // is 5 March, 14:07, and 1704070800 is 1 January, 01:00: the day has no leading zero, the hour
    // does. Zero, a negative time and the largest 64-bit value give no date, and the sentence then
    // ends without one. A reason left over on an account that is not banned is not shown.
    const Case cases[] = {
        {false, true, 0, "x", ""},
        {true, true, 0, "cheating", "This account is banned from rooms: cheating."},
        {true, false, 0, "", "This account is banned from rooms."},
        {true, true, 1'709'647'620, "", "This account is banned from rooms."},
        {true, false, 1'709'647'620, "speed", "This account is banned from rooms until 5 Mar, 14:07: speed."},
        {true, false, 1'704'070'800, "", "This account is banned from rooms until 1 Jan, 01:00."},
        {true, false, -5, "", "This account is banned from rooms."},
        {true, false, std::numeric_limits<int64_t>::max(), "", "This account is banned from rooms."},
    };
    for (const Case& c : cases) {
        ProfileDto profile;
        profile.banned = c.banned;
        profile.banPermanent = c.permanent;
        profile.banUntil = c.until;
        profile.banReason = c.reason;
        service.SetProfile(profile);
        EXPECT_EQ(service.Banned(), c.banned);
        EXPECT_EQ(service.BanNotice(), c.notice);
        // The state is still Idle, so even the first case, which has no ban, cannot join.
        EXPECT_FALSE(service.CanJoinRooms()) << "not Ready";
    }
    // The time zone belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which let a failing test run on to this point; an ASSERT would return
    // early and leave UTC set.
    if (zone) {
        ::setenv("TZ", zone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(AccountsTest, AwardsPricesAndTurnAngles) {
    Arguments({"-server"});
    AccountService& service = Spawn();
    eng::Application::StepFrame(k_FrameStep);
    int changes = 0;
    const eng::Subscription subscription = service.Changed().Subscribe([&] { ++changes; });

    service.ApplyAward(20, 60);
    EXPECT_FALSE(service.Profile());
    EXPECT_EQ(changes, 0) << "no profile, no award";
    EXPECT_FALSE(service.Owns("sword"));
    // A price of -1 means that none is known, which keeps it apart from a price of 0.
    EXPECT_EQ(service.PriceOf("sword"), -1);
    EXPECT_EQ(service.KillReward(), 20);

    ProfileDto profile;
    profile.owned = {"sword"};
    profile.coins = 40;
    profile.kills = 2;
    service.SetProfile(profile);
    EXPECT_EQ(changes, 0) << "taking a profile is told by its caller";
    // The balance goes from 40 to 60, which agrees with both arguments: a gain of 20 and a total
    // of 60. The kill count rises by one, from 2 to 3, and the change is announced once.
    service.ApplyAward(20, 60);
    EXPECT_EQ(service.Profile()->coins, 60);
    EXPECT_EQ(service.Profile()->kills, 3);
    EXPECT_EQ(service.Message(), "+20 coins");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(service.Owns("sword"));
    // Item ids are compared with regard to case.
    EXPECT_FALSE(service.Owns("Sword"));
    // An absent message leaves the last one standing, while an empty one clears it. Listeners are
    // told in both cases, so the count goes from 1 to 3.
    service.Notify(std::nullopt);
    EXPECT_EQ(service.Message(), "+20 coins");
    service.Notify("");
    EXPECT_EQ(service.Message(), "");
    EXPECT_EQ(changes, 3);

    // Builds a profile that differs from the default in its turn style alone.
    const auto angleOf = [](std::string style) {
        ProfileDto p;
        p.turnStyle = std::move(style);
        return AccountService::TurnAngleFor(p);
    };
    // An angle is found only if everything after snap is a finite number. A bare snap has none,
    // snap45deg has letters left over, and nan is refused although common number parsers accept
    // it.
    EXPECT_THAT(angleOf("snap45"), Optional(45.0f));
    EXPECT_THAT(angleOf("snap22.5"), Optional(22.5f));
    EXPECT_EQ(angleOf("snap"), std::nullopt);
    EXPECT_EQ(angleOf("smooth"), std::nullopt);
    EXPECT_EQ(angleOf("snap45deg"), std::nullopt);
    EXPECT_EQ(angleOf("snapnan"), std::nullopt);
    EXPECT_EQ(angleOf(""), std::nullopt);
    // This comes after the other checks because the stored setting outranks the style from here
    // on. It also supplies an angle where the style, a bare snap, has none.
    eng::StoredSettings().SetInt("qm.turn", 30);
    EXPECT_THAT(angleOf("snap45"), Optional(30.0f)) << "the settings board's choice wins";
    EXPECT_THAT(angleOf("snap"), Optional(30.0f));
}

class AccountClientTest : public AccountsTest {
protected:
    // The base fixture is set up first. If the program does not start, the failed assertion keeps
    // the test body from running, so no test uses a service that is not there.
    void SetUp() override {
        AccountsTest::SetUp();
        m_Service = std::make_unique<eng::test::AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Data.Path(),
                                                                       std::string(k_ServerKey));
        ASSERT_TRUE(m_Service->Start(k_ServiceStartTimeout));
    }

    // The pin is a parameter so that a test can also hand over one that does not match.
    std::vector<std::string> Backend(std::string pin) const {
        return {"-backend", m_Service->BaseUrl(), "-backendPin", std::move(pin)};
    }

    // Sends one request on the service's object and runs frames until it is answered.
    static BackendResponse Run(eng::Component& owner, const BackendClient& client, std::string path, std::string json,
                               std::string_view serverKey = {}) {
        // The routine belongs to the owner and moves on as frames run, so the function steps
        // frames until the callback has filled the local answer. If none comes in time the check
        // fails and an empty response is returned, which spares callers an empty optional.
        std::optional<BackendResponse> answer;
        owner.StartRoutine(client.Send(
            "POST", path, std::move(json), [&answer](const BackendResponse& response) { answer = response; },
            serverKey));
        EXPECT_TRUE(FramesUntil([&] { return answer.has_value(); }));
        return answer.value_or(BackendResponse{});
    }

    // Another player's account, made by signing a device in directly.
    std::string OtherAccount(eng::Component& owner) const {
        // A separate client with its own device id gives a second account without disturbing the
        // service under test or its stored credential. An empty string is returned if the sign-in
        // fails, so callers check for that.
        const BackendClient client(m_Service->BaseUrl(), m_Service->Pin());
        AuthRequest request;
        request.deviceId = "another-device";
        request.secret = std::string(64, 'b');
        const BackendResponse answer = Run(owner, client, "/v1/auth/device", RecordToJson(request));
        const std::optional<AuthResponse> auth = BackendClient::Parse<AuthResponse>(answer.body);
        return auth && auth->profile ? auth->profile->accountId : std::string();
    }

    // A room's post crediting a kill, signed as a room's server signs it.
    bool CreditKill(eng::Component& owner, const std::string& killer, const std::string& victim,
                    const std::string& killId) const {
        const BackendClient client(m_Service->BaseUrl(), m_Service->Pin());
        KillRequest kill;
        kill.killId = killId;
        kill.killer = killer;
        kill.victim = victim;
        kill.shard = 1;
        kill.weapon = "Sword";
        // Passing the server key is what sets this post apart from a player's request; Run hands
        // it on to Send.
        const BackendResponse answer = Run(owner, client, "/v1/server/kill", RecordToJson(kill), k_ServerKey);
        const std::optional<KillResponse> credited = BackendClient::Parse<KillResponse>(answer.body);
        return credited && credited->granted;
    }

    // Works for refusals too: the result then carries an error instead of a ticket, and a callback
    // that runs at once, before any frame, is also picked up.
    static TicketResult Ticket(AccountService& service) {
        std::optional<TicketResult> result;
        service.RequestTicket([&result](const TicketResult& r) { result = r; });
        EXPECT_TRUE(FramesUntil([&] { return result.has_value(); }));
        return result.value_or(TicketResult{});
    }

    // Declared before the process so that it is destroyed after it: the program's object is gone
    // before its data folder is removed.
    eng::test::TemporaryFolder m_Data;
    std::unique_ptr<eng::test::AccountServiceProcess> m_Service;
};

TEST_F(AccountClientTest, AWrongPinSendsNothingAndNothingIsAskedBeforeASignIn) {
    Arguments(Backend(std::string(64, '0')));
    AccountService& service = Spawn();
    std::vector<std::string> messages;
    // The subscription is made before the first frame, so the very first message, Signing in...,
    // is recorded as well.
    const eng::Subscription subscription = service.Changed().Subscribe([&] { messages.push_back(service.Message()); });
    ASSERT_TRUE(FramesUntil([&] { return Settled(service); }));
    EXPECT_EQ(service.Current(), State::Offline);
    EXPECT_THAT(service.Message(), HasSubstr("Account server unreachable (" + m_Service->BaseUrl() + "): "));
    EXPECT_THAT(service.Message(), HasSubstr("does not match the pin"));
    EXPECT_EQ(messages.front(), "Signing in...");
    EXPECT_FALSE(service.SignedIn());
    EXPECT_FALSE(service.CanJoinRooms());

    // Both calls end at once without a sign-in: no frame is stepped before the checks, and the
    // service is already not busy.
    service.Refresh();
    service.Buy("axe");
    EXPECT_EQ(service.Message(), "Not signed in");
    EXPECT_FALSE(service.Busy());
    EXPECT_EQ(Ticket(service).error, "not signed in");

    // The service heard nothing; a later request with the right pin is the first it logs.
    const BackendClient pinned(m_Service->BaseUrl(), m_Service->Pin());
    // The answer does not matter, since the request only has to show up in the log. Waiting for
    // that line proves that the program's output is being read; without it the checks below would
    // also pass on a log that was empty.
    Run(service, pinned, "/v1/auth/device", "{}");
    ASSERT_TRUE(m_Service->WaitForLine("/v1/auth/device", k_AnswerTimeout));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/profile"));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/shop/buy"));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/match/ticket"));
}

TEST_F(AccountClientTest, AServiceThatIsNotThereLeavesTheAccountOffline) {
    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself
    // fails, before a certificate or pin could matter.
    Arguments({"-backend", "https://127.0.0.1:1"});
    AccountService& service = Spawn();
    ASSERT_TRUE(FramesUntil([&] { return Settled(service); }));
    EXPECT_EQ(service.Current(), State::Offline);
    EXPECT_THAT(service.Message(), HasSubstr("Account server unreachable (https://127.0.0.1:1): "));

    // The restart ends the first service, so its reference must not be used from here on. With no
    // address there is nothing to connect to, and the brackets in the message stay empty.
    Restart({"-backend", ""});
    AccountService& unconfigured = Spawn();
    ASSERT_TRUE(FramesUntil([&] { return Settled(unconfigured); }));
    EXPECT_EQ(unconfigured.Message(), "Account server unreachable (): no backend URL configured");
}

TEST_F(AccountClientTest, ANewPlayerSignsInBuysEquipsJoinsAndIsKnownAtTheNextStart) {
    // The capture begins before the service exists, so the check for secrets at the end covers the
    // sign-in too.
    const eng::LogCapture log;
    Arguments(Backend(m_Service->Pin()));
    AccountService& service = Spawn();
    EXPECT_EQ(AccountService::Instance(), &service);
    // Spawning alone does not start the sign-in; that takes the frames run below.
    EXPECT_EQ(service.Current(), State::Idle);
    ASSERT_TRUE(FramesUntil([&] { return Settled(service); }));
    ASSERT_EQ(service.Current(), State::NeedsOnboarding) << service.Message();
    EXPECT_EQ(service.Message(), "Welcome! Set up your fighter.");
    EXPECT_TRUE(service.SignedIn());
    EXPECT_FALSE(service.CanJoinRooms());
    EXPECT_EQ(service.PriceOf("axe"), 40) << "the catalog came with the sign-in";
    EXPECT_EQ(service.PriceOf("rock"), -1);
    EXPECT_EQ(service.KillReward(), 20);
    const std::string accountId = service.Profile()->accountId;
    ASSERT_FALSE(accountId.empty());

    // Signed in but not set up: a ticket is still given, though rooms are not offered.
    EXPECT_TRUE(Ticket(service).Ok());

    service.CompleteOnboarding("Ada", "snap45", "female");
    // The service is busy as soon as the call returns, so waiting for it to stop being busy cannot
    // end before the request was made.
    EXPECT_TRUE(service.Busy());
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    ASSERT_EQ(service.Current(), State::Ready) << service.Message();
    EXPECT_TRUE(service.CanJoinRooms());
    EXPECT_EQ(service.Profile()->displayName, "Ada");
    EXPECT_EQ(service.Profile()->turnStyle, "snap45");
    EXPECT_EQ(service.Profile()->body, "female");

    // Too poor for the axe: the service's own reason is shown.
    service.Buy("axe");
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    EXPECT_EQ(service.Message(), "not enough coins: the Bearded Axe costs 40, you have 0");
    EXPECT_FALSE(service.Owns("axe"));

    // Two kills in a room pay for it.
    const std::string victim = OtherAccount(service);
    ASSERT_FALSE(victim.empty());
    // The two kills have different ids. Each is worth the reward of 20, and together they make the
    // 40 coins that the axe costs.
    ASSERT_TRUE(CreditKill(service, accountId, victim, "kill-1"));
    ASSERT_TRUE(CreditKill(service, accountId, victim, "kill-2"));
    // The kills went from the room to the service, so the client still holds the old balance until
    // it asks again.
    service.Refresh();
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    EXPECT_EQ(service.Profile()->coins, 40);
    EXPECT_EQ(service.Profile()->kills, 2);

    service.Buy("axe");
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    EXPECT_TRUE(service.Owns("axe")) << service.Message();
    // 40 coins less the price of 40 leaves 0.
    EXPECT_EQ(service.Profile()->coins, 0);
    service.Equip("axe", "shield");
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    EXPECT_EQ(service.Profile()->primary, "axe") << service.Message();
    EXPECT_EQ(service.Profile()->secondary, "shield");
    // The same two items the other way round: the player owns both, so the slot rule alone is the
    // reason for the refusal.
    service.Equip("shield", "axe");
    ASSERT_TRUE(FramesUntil([&] { return !service.Busy(); }));
    EXPECT_EQ(service.Message(), "slot rules (shield only in the secondary slot, two different items)");
    EXPECT_EQ(service.Profile()->primary, "axe") << "a refused change leaves the profile";

    // A room with the same key admits the ticket under this account.
    ::setenv("QUILLMARCH_SERVER_KEY", std::string(k_ServerKey).c_str(), 1);
    // A new ticket is drawn after the purchase and the equipping, because the room takes name,
    // loadout and items from the ticket. The one drawn before onboarding could not have named Ada
    // or the axe.
    const TicketResult ticket = Ticket(service);
    ASSERT_TRUE(ticket.Ok()) << ticket.error;
    // No value means admitted; a refusal returns its reason as text. The 7 is the id under which
    // the room looks the player up below.
    EXPECT_EQ(ServerAccounts::Admit(7, ticket.ticket, JoinTicket::UnixNow()), std::nullopt);
    const std::optional<PlayerAccount> admitted = ServerAccounts::TryGet(7);
    ASSERT_TRUE(admitted);
    EXPECT_TRUE(admitted->verified);
    EXPECT_EQ(admitted->accountId, accountId);
    EXPECT_EQ(admitted->displayName, "Ada");
    EXPECT_EQ(admitted->primary, "axe");
    EXPECT_EQ(admitted->body, "female");
    EXPECT_THAT(admitted->owned, Contains("axe"));

    // Nothing that would let someone else in ever reaches the log.
    const std::string secret = AccountService::LoadOrCreateCredential()->secret;
    const std::string token = service.Client().Token();
    // An empty token would be found in every log line, so the search below would fail for the
    // wrong reason.
    ASSERT_FALSE(token.empty());
    for (const eng::LogLine& line : log.Lines()) {
        EXPECT_THAT(line.text, Not(HasSubstr(secret)));
        EXPECT_THAT(line.text, Not(HasSubstr(token)));
        // Looking for the first 40 characters also finds a ticket that was logged in shortened
        // form.
        EXPECT_THAT(line.text, Not(HasSubstr(ticket.ticket.substr(0, 40))));
        EXPECT_THAT(line.text, Not(HasSubstr(k_ServerKey)));
    }

    // Next start, same settings folder: the same account, set up as it was left.
    Restart(Backend(m_Service->Pin()));
    AccountService& returning = Spawn();
    ASSERT_TRUE(FramesUntil([&] { return Settled(returning); }));
    ASSERT_EQ(returning.Current(), State::Ready) << returning.Message();
    EXPECT_EQ(returning.Message(), "Welcome back, Ada");
    EXPECT_EQ(returning.Profile()->accountId, accountId);
    EXPECT_TRUE(returning.Owns("axe"));
    EXPECT_EQ(returning.Profile()->primary, "axe");
}

TEST_F(AccountClientTest, ARoomRefusesTamperedExpiredReusedAndDuplicateTickets) {
    Arguments(Backend(m_Service->Pin()));
    ::setenv("QUILLMARCH_SERVER_KEY", std::string(k_ServerKey).c_str(), 1);
    AccountService& service = Spawn();
    ASSERT_TRUE(FramesUntil([&] { return Settled(service); }));
    ASSERT_TRUE(service.SignedIn()) << service.Message();
    // The time is read once and passed to every admission, so the outcomes do not depend on how
    // long the test takes.
    const int64_t now = JoinTicket::UnixNow();

    const TicketResult first = Ticket(service);
    ASSERT_TRUE(first.Ok()) << first.error;
    std::string tampered = first.ticket;
    // The replacement always differs from the character it replaces, whatever the ticket holds at
    // that place, so the ticket is certain to be altered.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ServerAccounts::Admit(1, tampered, now), "Account ticket rejected: bad signature");
    // The time is moved an hour ahead instead of waiting. Neither this refusal nor the one for the
    // signature spends the ticket, as the admission on the next line shows.
    EXPECT_EQ(ServerAccounts::Admit(1, first.ticket, now + 3600), "Account ticket rejected: ticket expired");
    ASSERT_EQ(ServerAccounts::Admit(1, first.ticket, now), std::nullopt);
    // Here the ticket is spent and its account is also still in the room; the spent ticket is the
    // reason that is reported.
    EXPECT_EQ(ServerAccounts::Admit(2, first.ticket, now), "Account ticket already used");

    const TicketResult second = Ticket(service);
    ASSERT_TRUE(second.Ok()) << second.error;
    // The second ticket is new, but it names the account that is still in the room as client 1.
    // This refusal does use the ticket up.
    EXPECT_EQ(ServerAccounts::Admit(2, second.ticket, now), "This account is already in this room");
    ServerAccounts::Remove(1);
    EXPECT_EQ(ServerAccounts::Admit(2, second.ticket, now), "Account ticket already used")
        << "the refused ticket was spent";
    // With client 1 removed, an unused ticket is all that is needed to enter again under another
    // id.
    const TicketResult third = Ticket(service);
    EXPECT_EQ(ServerAccounts::Admit(2, third.ticket, now), std::nullopt) << "after its client left, it may come back";
}

}  // namespace
}  // namespace qm::test
