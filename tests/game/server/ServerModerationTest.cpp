// A client that keeps sending impossible poses, against the real account service: none of its
// poses reaches the other peers, it is flagged, then removed with the reason it reads, each verdict
// is recorded with the service, and the other player fights on.

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "ServerDuelFixture.h"
#include "engine/system/Time.h"
#include "game/accounts/BackendClient.h"
#include "support/AccountServiceProcess.h"
#include "support/PoseBuilder.h"
#include "support/RunRequest.h"

namespace qm::test {
namespace {

constexpr const char* k_Key = "moderation-test-key";
constexpr double k_ServiceStart = 30.0;                     // s; a sanitizer build starts slowly on a busy machine
constexpr double k_Verdicts = 30.0;                         // s for the scoring to reach its kick at the paced rate
constexpr auto k_PosePace = std::chrono::milliseconds(25);  // well under the flood limit

using Json = nlohmann::json;

class ServerModerationTest : public ServerDuelTest {
protected:
    // Signs a new device in with the service and gives its account id.
    std::string NewAccount(const std::string& device) {
        const BackendClient client(m_Service->BaseUrl(), m_Service->Pin());
        const Json body{{"deviceId", device}, {"secret", std::string(64, 'c')}};
        const eng::HttpsResponse answer =
            eng::test::RunRequest(client.RequestFor("POST", "/v1/auth/device", body.dump(), "", JoinTicket::UnixNow()));
        EXPECT_EQ(answer.status, 200) << answer.error;
        return Json::parse(answer.body, nullptr, false).value("profile", Json::object()).value("accountId", "");
    }

    // The account's violation points of the last day, as the service counts them: a signed post of
    // no points answers with the sum.
    int PointsOf(const std::string& account) {
        const BackendClient client(m_Service->BaseUrl(), m_Service->Pin());
        const Json body{{"account", account}, {"shard", 0},  {"kind", "Speed"},
                        {"detail", "probe"},  {"points", 0}, {"kicked", false}};
        const eng::HttpsResponse answer = eng::test::RunRequest(
            client.RequestFor("POST", "/v1/server/violation", body.dump(), k_Key, JoinTicket::UnixNow()));
        return Json::parse(answer.body, nullptr, false).value("points24h", -1);
    }

    eng::test::TemporaryFolder m_Data;
    std::unique_ptr<eng::test::AccountServiceProcess> m_Service;
};

TEST_F(ServerModerationTest, MalformedPosesAreNeverRelayedAndEndInAKickThatIsRecorded) {
    m_Service = std::make_unique<eng::test::AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Data.Path(), k_Key);
    ASSERT_TRUE(m_Service->Start(k_ServiceStart));
    RoomArguments(k_Key, m_Service->BaseUrl(), m_Service->Pin());
    const std::string cheaterAccount = NewAccount("device-cheater");
    const std::string honestAccount = NewAccount("device-honest");
    ASSERT_FALSE(cheaterAccount.empty());

    eng::NetSession& server = Server();
    eng::NetSession& cheaterPeer = Client("cheater", server.Port());
    eng::NetSession& honestPeer = Client("honest", server.Port());
    SignedIn(cheaterPeer.LocalClientId(), cheaterAccount, k_Key);
    SignedIn(honestPeer.LocalClientId(), honestAccount, k_Key);
    NetworkPlayer& cheater = SpawnHuman(server, cheaterPeer.LocalClientId(), {0, 0, 0});
    NetworkPlayer& honest = SpawnHuman(server, honestPeer.LocalClientId(), {3, 0, 0});
    NetworkPlayer* cheaterOwn = nullptr;
    NetworkPlayer* cheaterSeen = nullptr;
    NetworkPlayer* honestOwn = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        cheaterOwn = CopyOn(cheaterPeer, cheater.NetId());
        cheaterSeen = CopyOn(honestPeer, cheater.NetId());
        honestOwn = CopyOn(honestPeer, honest.NetId());
        return cheaterOwn && cheaterSeen && honestOwn;
    }));

    const eng::Ref<NetworkPlayer> cheaterSeenRef(cheaterSeen);
    const eng::Ref<NetworkPlayer> cheaterOwnRef(cheaterOwn);
    const std::string cheaterName = cheater.Name();
    int flaggedAt = -1;
    int sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_Verdicts);
    while (cheaterPeer.IsConnectedClient() && std::chrono::steady_clock::now() < deadline) {
        PoseSnapshot bad = PoseBuilder().Standing({0, 0, 0}, 0).Time(server.ServerTime()).LifeId(1).Build();
        bad.headPos.y = std::numeric_limits<float>::quiet_NaN();
        if (NetworkPlayer* own = cheaterOwnRef.Get()) own->SubmitPoseRpc(bad);
        ++sent;
        const auto next = std::chrono::steady_clock::now() + k_PosePace;
        while (std::chrono::steady_clock::now() < next) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (flaggedAt < 0 && ServerModeration::Instance().Flags() > 0) flaggedAt = sent;
        // The copy goes with the cheater's removal; until then it must never have shown a pose.
        const NetworkPlayer* seen = cheaterSeenRef.Get();
        ASSERT_FALSE(seen && seen->HasDisplayPose()) << "a refused pose reached another peer";
    }
    ASSERT_FALSE(cheaterPeer.IsConnectedClient()) << "still connected after " << sent << " impossible poses";
    ServerModeration& desk = ServerModeration::Instance();
    EXPECT_GT(flaggedAt, 0) << "flagged before being removed";
    EXPECT_EQ(desk.Kicks(), 1);
    EXPECT_EQ(cheaterPeer.DisconnectReason(), ModerationRules::k_MovementReason);
    EXPECT_GE(m_Combat->RejectedPoses(), flaggedAt);
    EXPECT_LE(m_Combat->RejectedPoses(), sent);
    EXPECT_NE(desk.LastAction().find("removed " + cheaterName + " (" + cheaterAccount + "): Malformed: "),
              std::string::npos)
        << desk.LastAction();

    // Every flag posted one point and the kick six; the service has them all.
    const int expected = desk.Flags() * ModerationRules::k_FlagPoints + ModerationRules::k_MalformedKickPoints;
    int points = -1;
    EXPECT_TRUE(PumpUntil([&] { return (points = PointsOf(cheaterAccount)) == expected; }, k_Verdicts))
        << points << " of " << expected << " points recorded";

    // The other player fights on: still connected, still judged, its sound pose accepted.
    EXPECT_TRUE(honestPeer.IsConnectedClient());
    const int rejectedBefore = m_Combat->RejectedPoses();
    const PoseSnapshot sound = PoseBuilder().Standing({3, 0, 0}, 0).Time(server.ServerTime()).LifeId(1).Build();
    honestOwn->SubmitPoseRpc(sound);
    ASSERT_TRUE(PumpUntil([&] { return m_Combat->Players().at(honest.CombatId()).body.accepted == 1; }));
    EXPECT_EQ(m_Combat->RejectedPoses(), rejectedBefore);
    EXPECT_EQ(desk.Kicks(), 1);
}

}  // namespace
}  // namespace qm::test
