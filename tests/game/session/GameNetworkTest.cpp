/*
 * Runs the game's network component against real sessions on the local machine and checks what it
 * reports on starting, joining, being refused and leaving. Start builds the component from command
 * line options and an optional configuration, and has to come before Network() is used; Stop ends
 * that round so that another can begin. ExtraSession supplies the other end, either a client
 * knocking on the server or a room to join. Connections take several frames, so tests wait with
 * PumpUntil before they look at the status. Passwords and addresses set on the component also
 * reach the settings file, which outlasts a Stop.
 */
#include "game/session/GameNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "engine/system/Log.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/AccountService.h"
#include "game/accounts/ScriptedHttpServer.h"
#include "game/session/ConnectionPayload.h"
#include "support/RoomPorts.h"
#include "support/StatusResponder.h"

namespace qm::test {
namespace {

using ::testing::StartsWith;

// The refusal texts expected below spell out the same protocol, so a change of protocol has to be
// made in them too.
constexpr std::string_view k_Protocol = "quillmarch-proto-11";
constexpr double k_GameFrame = 1.0 / 60.0;  // s each frame carries on the game clock
constexpr double k_ServiceWait = 60.0;      // s of wall time an account service request may take on a loaded machine

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

uint16_t FreePort() {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed search is
    // recorded here and the caller goes on with port 0.
    EXPECT_TRUE(port.has_value());
    return port.value_or(0);
}

using GameNetworkTest = SessionTest;

TEST_F(GameNetworkTest, PortCapacityAndRoomNumberComeFromTheOptionsOrTheConfiguration) {
    struct Case {
        std::vector<std::string> args;
        uint16_t port;
        int32_t maxPlayers;
        int32_t shard;
    };
    // Without a usable "-shard" the room number is the port's distance from the base port plus
    // one: 7780 - 7777 + 1 = 4, and a port below the base gives 1. A number that can be read wins
    // even when it is zero or negative, so "-shard 0" on port 7790 stays 0 instead of 14. Values
    // that are unreadable or out of range, such as port 70000, fall back as if the option were
    // absent.
    const Case cases[] = {
        {{}, 7777, 8, 1},
        {{"-port", "7780"}, 7780, 8, 4},  // three above the base
        {{"-port", "7000"}, 7000, 8, 1},  // below the base
        {{"-port", "70000"}, 7777, 8, 1},
        {{"-port", "x"}, 7777, 8, 1},
        {{"-maxplayers", "0"}, 7777, 8, 1},
        {{"-maxplayers", "-4"}, 7777, 8, 1},
        {{"-maxplayers", "12"}, 7777, 12, 1},
        {{"-shard", "0", "-port", "7790"}, 7790, 8, 0},
        {{"-shard", "-3"}, 7777, 8, -3},
        {{"-shard", "two", "-port", "7779"}, 7779, 8, 3},
    };
    for (const Case& c : cases) {
        Start(c.args);
        EXPECT_EQ(Network().Port(), c.port) << ::testing::PrintToString(c.args);
        EXPECT_EQ(Network().MaxPlayers(), c.maxPlayers) << ::testing::PrintToString(c.args);
        EXPECT_EQ(Network().ShardId(), c.shard) << ::testing::PrintToString(c.args);
        EXPECT_EQ(Network().Status(), "Offline");
        Stop();
    }
}

TEST_F(GameNetworkTest, ResolveSplitsOffANumericPortAndLooksUpAnythingElseWhole) {
    struct Case {
        std::string address;
        std::string ip;
        uint16_t port;
        std::string errorStart;
    };
    // A port is split off only when a host stands before it and the number fits a port. Otherwise
    // the whole text is looked up, so the error repeats all of it and the port stays at the
    // default. "::1" is likewise taken whole, not as a host with port 1, and fails for want of an
    // IPv4 address.
    const Case cases[] = {
        {"127.0.0.1:7781", "127.0.0.1", 7781, ""},
        {"  10.1.2.3  ", "10.1.2.3", 7777, ""},
        {"localhost", "127.0.0.1", 7777, ""},
        {"localhost:7790", "127.0.0.1", 7790, ""},
        {"", "", 7777, "no address"},
        {"   ", "", 7777, "no address"},
        {"localhost:abc", "", 7777, "cannot resolve localhost:abc: "},
        {"127.0.0.1:70000", "", 7777, "cannot resolve 127.0.0.1:70000: "},
        {":7781", "", 7777, "cannot resolve :7781: "},
        {"::1", "", 7777, "::1 has no IPv4 address"},
    };
    for (const Case& c : cases) {
        const ResolvedAddress resolved = GameNetwork::Resolve(c.address, 7777);
        EXPECT_EQ(resolved.ip, c.ip) << c.address;
        EXPECT_EQ(resolved.port, c.port) << c.address;
        // Only the start is compared, since the rest of a lookup error comes from the system and
        // differs between machines. An empty start matches any text, so for the good rows it is
        // the Ok() check below that demands no error.
        EXPECT_THAT(resolved.error, StartsWith(c.errorStart)) << c.address;
        EXPECT_EQ(resolved.Ok(), c.errorStart.empty()) << c.address;
    }
}

TEST_F(GameNetworkTest, TheStoredPasswordAndAddressWinOverTheConfigurationAndGoIntoThePayload) {
    NetConfig net = GameConfig::CreateDefault().net;
    net.joinPassword = "configured";
    net.serverAddress = "rooms.example";
    Start({}, net);
    EXPECT_EQ(Network().Password(), "configured");
    EXPECT_EQ(Network().ServerAddress(), "rooms.example");
    // The bar is kept in the stored password and disappears only in the payload, where it would be
    // taken for a separator. That is why the payload below reads "opensesame".
    Network().SetPassword("open|sesame");
    Network().SetServerAddress("10.0.0.9");
    Network().SetTicket("tkt.sig");
    EXPECT_EQ(Network().Password(), "open|sesame");
    EXPECT_EQ(Network().ServerAddress(), "10.0.0.9");
    const std::vector<uint8_t> payload = Network().Payload(Network().Password());
    EXPECT_EQ(std::string(payload.begin(), payload.end()), std::string(k_Protocol) + "|opensesame|tkt.sig");
    // Written through at once, to the owner-only file.
    eng::SettingsStore reread(eng::SettingsStore::DefaultFile());
    EXPECT_EQ(reread.GetString(GameNetwork::PasswordKey), "open|sesame");
    EXPECT_EQ(reread.GetString(GameNetwork::ServerAddressKey), "10.0.0.9");
    // The stored address outlasts this, so the next start has a configured, a stored and a command
    // line address to choose from.
    Stop();

    // The "-matchmake" value comes before anything stored.
    Start({"-matchmake", "rooms.test:7790"}, net);
    EXPECT_EQ(Network().ServerAddress(), "rooms.test:7790");
}

TEST_F(GameNetworkTest, TheServerRefusesWithTheReasonThatReachesTheClient) {
    // Captures from before the server starts, so that the check for passwords at the end covers
    // the startup lines too.
    eng::LogCapture log;
    const uint16_t port = FreePort();
    Start({"-server", "-port", std::to_string(port), "-shard", "5", "-maxplayers", "2", "-password", "hunter2"});
    ASSERT_TRUE(Network().IsRunning());
    EXPECT_EQ(Network().Status(), fmt::format("Shard 5 listening on UDP {} (max 2 players, password set)", port));

    struct Case {
        std::string payload;
        std::string reason;  // empty: let in
    };
    // Still within the payload limit; if it were not, the refusal would name an empty client
    // protocol, as in the row for the oversized payload.
    const std::string longProtocol(5000, 'v');
    // The order of the rows matters, because admitted clients stay connected. Rows four and five
    // fill the two places, so the sixth is refused although its payload is the same. The last two
    // knock at a full room and still hear about the version, so the protocol is checked before the
    // room for players.
    const Case cases[] = {
        {"quillmarch-proto-10|hunter2|", "Version mismatch (server quillmarch-proto-11, client quillmarch-proto-10)"},
        {std::string(k_Protocol) + "|hunter3|", "Wrong password"},
        {std::string(k_Protocol) + "||", "Wrong password"},
        {std::string(k_Protocol) + "|hunter2|", ""},
        {std::string(k_Protocol) + "|hunter2|", ""},
        {std::string(k_Protocol) + "|hunter2|", "Arena full"},
        // Too long to be read at all: no protocol.
        {std::string(k_MaxConnectionPayloadBytes + 1, 'x'), "Version mismatch (server quillmarch-proto-11, client )"},
        // Only the start of a long protocol is repeated, so the refusal still fits on the wire.
        {longProtocol + "|hunter2|", fmt::format("Version mismatch (server quillmarch-proto-11, client {})",
                                                 longProtocol.substr(0, GameNetwork::k_MaxEchoedProtocolBytes))},
    };
    for (const Case& c : cases) {
        eng::NetSession& client = ExtraSession();
        client.SetConnectionPayload(Bytes(c.payload));
        ASSERT_TRUE(client.StartClient("127.0.0.1", port));
        // Waits for either outcome. Waiting for the connection alone would run every refused row
        // into the time limit.
        ASSERT_TRUE(PumpUntil([&client] { return client.IsConnectedClient() || !client.IsRunning(); }));
        if (c.reason.empty()) {
            EXPECT_TRUE(client.IsConnectedClient()) << client.DisconnectReason();
        } else {
            EXPECT_FALSE(client.IsConnectedClient());
            EXPECT_EQ(client.DisconnectReason(), c.reason) << c.payload.substr(0, 30);
        }
    }
    EXPECT_EQ(Network().Status(), fmt::format("Shard 5 on UDP {}: 2/2 players", port));
    // Refused clients were numbered too.
    EXPECT_TRUE(log.Contains("[Quillmarch] Client 4 joined shard 5 (1/2)"));
    // The first three rows used up client numbers 1 to 3, so the two admitted clients are 4 and 5.
    EXPECT_TRUE(log.Contains("[Quillmarch] Client 5 joined shard 5 (2/2)"));
    // The shared start of "hunter2" and "hunter3" covers both the server's own password and the
    // wrong one a client sent.
    EXPECT_EQ(log.Count("hunter"), 0) << "no password is ever logged";
}

TEST_F(GameNetworkTest, TheHostsOwnClientNeedsNoPasswordButTheRightProtocolAndRoom) {
    Start({"-password", "hunter2", "-maxplayers", "1"});
    struct Case {
        eng::ClientId client;
        std::string payload;
        bool approved;
        std::string reason;
    };
    // Client 0 is the host's own client: its password is not looked at, but its protocol is. The
    // same wrong password from client 7 is refused. Approve is called directly with no session
    // running, so nobody takes up the single place yet.
    const Case cases[] = {
        {0, std::string(k_Protocol) + "|wrong|", true, ""},
        {0, "proto-0|hunter2|", false, "Version mismatch (server quillmarch-proto-11, client proto-0)"},
        {7, std::string(k_Protocol) + "|wrong|", false, "Wrong password"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> payload = Bytes(c.payload);
        eng::ConnectionResponse response;
        Network().Approve(eng::ConnectionRequest{c.client, payload}, response);
        EXPECT_EQ(response.approved, c.approved) << c.payload;
        EXPECT_EQ(response.reason, c.reason) << c.payload;
    }
    // A full room refuses even the host's own client.
    const uint16_t port = FreePort();
    Stop();
    Start({"-port", std::to_string(port), "-maxplayers", "1"});
    // The host's own client takes the only place, so the request made by hand below finds the room
    // full.
    ASSERT_TRUE(Network().StartHost());
    const std::vector<uint8_t> own = Bytes(std::string(k_Protocol) + "||");
    eng::ConnectionResponse response;
    Network().Approve(eng::ConnectionRequest{0, own}, response);
    EXPECT_FALSE(response.approved);
    EXPECT_EQ(response.reason, "Arena full");
}

TEST_F(GameNetworkTest, AClientKeepsARefusalInSightUntilItLeavesAndNothingStartsTwice) {
    const uint16_t port = FreePort();
    Start({"-port", std::to_string(port)});
    eng::NetSession& room = ExtraSession();
    // The approval check captures this by reference, so the same room can refuse the first join
    // and admit the second without a restart.
    bool refuse = true;
    room.SetApprovalCheck([&refuse](const eng::ConnectionRequest&, eng::ConnectionResponse& response) {
        response.approved = !refuse;
        response.reason = refuse ? "No entry today" : "";
    });
    ASSERT_TRUE(room.StartServer("0.0.0.0", port));

    ASSERT_TRUE(Network().StartClient("  ", 0));
    EXPECT_EQ(Network().Status(), fmt::format("Connecting to 127.0.0.1:{}...", port));
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    EXPECT_EQ(Network().Status(), "Disconnected: No entry today") << "a refusal stays in sight when the client stops";
    EXPECT_EQ(Network().JoinError(), "No entry today");

    refuse = false;
    ASSERT_TRUE(Network().StartClient("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([] { return Session().IsConnectedClient(); }));
    EXPECT_EQ(Network().Status(), "Connected to 127.0.0.1");
    // While a session runs nothing else starts, the status stays and a join leaves the error be.
    EXPECT_FALSE(Network().StartServer());
    EXPECT_FALSE(Network().StartHost());
    EXPECT_FALSE(Network().StartClient("127.0.0.1", port));
    Network().JoinRoom(0);
    EXPECT_EQ(Network().Status(), "Connected to 127.0.0.1");
    // The first refusal is still there: neither the connection that succeeded nor the JoinRoom
    // that was ignored has replaced it.
    EXPECT_EQ(Network().JoinError(), "No entry today");

    // Leaving by choice ends in "Offline", while a refusal keeps its reason in the status.
    Network().Leave();
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    EXPECT_EQ(Network().Status(), "Offline");

    // The "invalid" top-level domain is reserved and never resolves, so this fails in the lookup,
    // before any session starts.
    EXPECT_FALSE(Network().StartClient("no.such.host.invalid", 0));
    EXPECT_THAT(Network().Status(), StartsWith("Join failed: cannot resolve no.such.host.invalid: "));
}

// A search asked for must not outlive the player reaching a room by address: waiting behind that
// session, it would join again the moment the player left. The search is either not begun yet (the
// join ticket is still on its way) or already querying the rooms.
TEST_F(GameNetworkTest, ASearchThatThePlayerOvertookByAddressNeverJoinsAfterThePlayerLeaves) {
    const NetConfig net = GameConfig::CreateDefault().net;
    // Puts frames on a fixed game clock, so the wait at the end covers a whole search without
    // taking that long in real time.
    RunOnGameClock(k_GameFrame);
    for (const bool withTicket : {true, false}) {
        SCOPED_TRACE(withTicket ? "the ticket comes after the address" : "the search was querying");
        ScriptedHttpServer service;
        ASSERT_NE(service.Port(), 0);
        service.Script("/v1/auth/device",
                       {{200, R"({"token":"t1","profile":{"accountId":"a1","displayName":"Ada","onboarded":true}})"}});
        service.Script("/v1/match/ticket", {{200, R"({"ticket":"abc.def","expiresAt":5})"}});
        const uint16_t port = FreePort();
        // Only the ticket round gets an account service. Without one there is no ticket to wait
        // for, so JoinRoom starts querying at once, which is the other state to cover.
        Start({"-port", std::to_string(port), "-shards", "1", "-backend", service.BaseUrl()}, net, [withTicket] {
            eng::GameObject& object = eng::Scene::CreateObject("Network");
            NetSessionOwner& manager = object.AddComponent<NetSessionOwner>();
            ShardStatusServer& status = object.AddComponent<ShardStatusServer>();
            ShardMatchmaker& matchmaker = object.AddComponent<ShardMatchmaker>();
            object.AddComponent<GameNetwork>().SetParts(&manager, &matchmaker, &status);
            if (withTicket) eng::Scene::CreateObject("Accounts").AddComponent<AccountService>();
        });
        if (withTicket) {
            const AccountService& accounts = *AccountService::Instance();
            // Signing in has to be finished before the service is held, or the sign-in reply would
            // be held back and no ticket would be asked for.
            ASSERT_TRUE(PumpUntil([&accounts] { return accounts.CanJoinRooms() && !accounts.Busy(); }, k_ServiceWait))
                << accounts.Message();
        }

        // A room that lets anyone in and answers for itself, so that a search would find it.
        eng::NetSession& room = ExtraSession();
        room.SetApprovalCheck(
            [](const eng::ConnectionRequest&, eng::ConnectionResponse& response) { response.approved = true; });
        ASSERT_TRUE(room.StartServer("0.0.0.0", port));
        // Listens at the room's port plus the status offset, where the search sends its questions.
        // Without an answer there the search would find nothing, and the test would pass without
        // proving anything.
        eng::test::StatusResponder status(static_cast<uint16_t>(port + net.statusPortOffset), 0, net.maxPlayers, 1,
                                          port);
        ASSERT_TRUE(status.Ok());
        // Queries are answered from the frame hook, so the responder keeps up with the search
        // while the test is pumping frames.
        m_EachFrame = [&status, &net] { status.Answer(net.Protocol()); };
        Network().SetServerAddress("127.0.0.1:" + std::to_string(port));
        int stops = 0;
        // Counts each end of a client session. A second join that started and failed would show
        // here even if the session were already stopped again when the test looks.
        const eng::Subscription stopped = Session().ClientStopped().Subscribe([&stops](bool) { ++stops; });

        // The service keeps the ticket until the player is in by address.
        service.Hold(true);
        // Asks for a search, then joins by address before it can finish. The phase checked next
        // confirms which of the two states this round is in.
        Network().JoinRoom(0);
        EXPECT_EQ(Matchmaker().Current(), withTicket ? ShardMatchmaker::Phase::Idle : ShardMatchmaker::Phase::Querying);
        ASSERT_TRUE(Network().StartClient("127.0.0.1", port));
        ASSERT_TRUE(PumpUntil([] { return Session().IsConnectedClient(); }));
        if (withTicket) {
            const auto asked = [&service] {
                const std::vector<ReceivedRequest> received = service.Received();
                return std::any_of(received.begin(), received.end(),
                                   [](const ReceivedRequest& r) { return r.path == "/v1/match/ticket"; });
            };
            // The ticket request must have reached the service before the hold is lifted, so that
            // the reply certainly comes after the player is connected.
            ASSERT_TRUE(PumpUntil(asked, k_ServiceWait));
            service.Hold(false);
            // The ticket is the last field of the payload, so its arrival shows there without
            // looking inside the component.
            const auto ticketTaken = [] {
                const std::vector<uint8_t> payload = Network().Payload("");
                return std::string(payload.begin(), payload.end()).ends_with("|abc.def");
            };
            ASSERT_TRUE(PumpUntil(ticketTaken, k_ServiceWait));
        }
        // Lifts the hold for the round without a ticket; in the other round it is already off.
        service.Hold(false);
        // Gives the component a frame to act on the connection and the late ticket before the
        // search is expected to be idle.
        Step();
        EXPECT_EQ(Network().Status(), "Connected to 127.0.0.1");
        EXPECT_EQ(Matchmaker().Current(), ShardMatchmaker::Phase::Idle) << Matchmaker().Status();

        // The room lets the player go; long enough for a whole search and a join, nothing joins again.
        const std::vector<eng::ClientId> inside = room.ConnectedClients();
        ASSERT_EQ(inside.size(), 1u);
        // The room ends the session, not the player, so this is the moment at which a search still
        // waiting behind it would go ahead and join.
        room.DisconnectClient(inside.front(), "Room closing");
        ASSERT_TRUE(PumpUntil([&stops] { return stops == 1; }));
        // All query passes, the tail after them and two more seconds for the join itself. A
        // shorter wait could end before an unwanted join began.
        constexpr double k_SearchAndJoin = ShardMatchmaker::k_QueryPasses * ShardMatchmaker::k_PassSeconds +
                                           ShardMatchmaker::k_TailSeconds + 2.0;  // s of game time
        PumpGameSeconds(k_SearchAndJoin);
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(Session().IsRunning());
        EXPECT_EQ(room.ConnectedCount(), 0);
        EXPECT_EQ(Matchmaker().Current(), ShardMatchmaker::Phase::Idle) << Matchmaker().Status();
        EXPECT_EQ(Network().Status(), "Disconnected: Room closing");
        // A ticket that came late started no search at all: the room was never asked.
        EXPECT_EQ(status.Queries().empty(), withTicket) << status.Queries().size();
        // Ends the round so that the next one starts with new objects and its own service, room
        // and port.
        Stop();
    }
}

}  // namespace
}  // namespace qm::test
