// The room board over the real matchmaker and rooms answering on loopback: what each row shows and
// allows, and a list that keeps refreshing after a join has failed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ui/UiKit.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/session/SessionFixture.h"
#include "game/ui/RoomBoard.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"
#include "support/RoomPorts.h"
#include "support/StatusResponder.h"

namespace qm::test {
namespace {

using Phase = ShardMatchmaker::Phase;
// Runs the real matchmaker over four shards on loopback, with status responders standing in for
// the rooms that should answer. A test first adds its responders and builds a board, then pumps
// frames until the look-up has ended, and reads the rows. The responders have to answer during
// those frames, which the per-frame hook set in SetUp takes care of. Calling the board's Refresh
// brings its widgets in line with the matchmaker before they are checked.
constexpr uint16_t k_Offset = 100;  // status ports above the game ports
// One row more than there are shards, so the last row shows what a board does with a row it has no
// room for.
constexpr int k_Rows = 5;

class RoomBoardTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Asks for a run of four free game ports whose status ports, 100 higher, are free too.
        // Room 1 uses m_Base and m_Base + 100, room 4 uses m_Base + 3 and m_Base + 103.
        const std::optional<uint16_t> base = eng::test::FreeRoomPorts(4, k_Offset);
        ASSERT_TRUE(base);
        m_Base = *base;
        NetConfig net = GameConfig::CreateDefault().net;
        net.statusPortOffset = k_Offset;
        Start({"-shards", "4"}, net);
        Network().SetServerAddress("127.0.0.1:" + std::to_string(m_Base));
        // Walks m_Rooms at each call, so rooms added after SetUp are answered for as well. The
        // protocol version is read from the active config, so the replies match what the game
        // expects.
        m_EachFrame = [this] {
            for (auto& room : m_Rooms) room->Answer(GameConfig::Instance().net.protocolVersion);
        };
    }

    // Adds a room that answers with the given fill. Shards count from 1, hence the minus one. A
    // shard for which this is not called stays silent.
    void Answering(int shard, int players, int max) {
        const uint16_t gamePort = static_cast<uint16_t>(m_Base + shard - 1);
        m_Rooms.push_back(
            std::make_unique<eng::test::StatusResponder>(gamePort + k_Offset, players, max, shard, gamePort));
        ASSERT_TRUE(m_Rooms.back()->Ok());
    }

    // Builds a fully wired board inside the scene load. The first test passes 1000 to keep the
    // list from refreshing by itself while it checks; the second passes 0.5 because it waits for
    // just that.
    RoomBoard& Board(float autoRefresh) {
        RoomBoard* made = nullptr;
        eng::Scene::Load([&] {
            eng::GameObject& object = eng::GameObject::Create("Rooms");
            RoomBoard& board = object.AddComponent<RoomBoard>();
            for (int i = 0; i < k_Rows; ++i) {
                RoomBoard::Row row;
                row.label = &MakeLabel(object, "", eng::Vec3(0.0f), 0.03f, UiColors::Ink);
                row.players = &MakeLabel(object, "", eng::Vec3(0.0f), 0.03f, UiColors::Ink);
                row.ping = &MakeLabel(object, "", eng::Vec3(0.0f), 0.03f, UiColors::Ink);
                row.join = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Primary);
                board.rows.push_back(std::move(row));
            }
            board.quickJoin = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Primary);
            board.refresh = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            board.status = &MakeLabel(object, "", eng::Vec3(0.0f), 0.03f, UiColors::Ink);
            board.autoRefresh = autoRefresh;
            made = &board;
        });
        return *made;
    }

    // Asking for a non-empty list as well as the idle phase rules out a matchmaker that is idle
    // because it has no list yet.
    bool Browsed() {
        return PumpUntil([] { return Matchmaker().Current() == Phase::Idle && !Matchmaker().Shards().empty(); }, 20);
    }

    uint16_t m_Base = 0;
    std::vector<std::unique_ptr<eng::test::StatusResponder>> m_Rooms;
};

TEST_F(RoomBoardTest, RowsShowFillPingAndWhetherTheRoomCanBeJoined) {
    Answering(1, 3, 8);
    Answering(2, 8, 8);
    Answering(4, 0, 8);
    // Room three stays silent.
    RoomBoard& board = Board(1000.0f);
    ASSERT_TRUE(Browsed());
    board.Refresh();
    struct Row {
        const char* label;
        const char* players;
        eng::Color playersColor;
        bool pinged, joinable;
    };
    const Row expected[] = {
        {"Room one", "3 of 8", UiColors::Ink, true, true},
        {"Room two", "8 of 8, full", UiColors::Rubric, true, false},
        {"Room three", "no answer", UiColors::InkFaint, false, false},
        {"Room four", "0 of 8", UiColors::Ink, true, true},
        {"Room five", "", UiColors::InkFaint, false, false},  // a placeholder
    };
    // The silent room counts too: it keeps its row and reads "no answer", unlike the fifth row,
    // whose text is empty.
    ASSERT_EQ(Matchmaker().Shards().size(), 4u);
    for (int i = 0; i < k_Rows; ++i) {
        const RoomBoard::Row& row = board.rows[static_cast<size_t>(i)];
        EXPECT_EQ(row.label.Get()->Text(), expected[i].label) << i;
        EXPECT_EQ(row.players.Get()->Text(), expected[i].players) << i;
        EXPECT_TRUE(
            UiColors::Same(row.players.Get()->GetComponent<eng::TextRenderer>()->GetColor(), expected[i].playersColor))
            << i;
        const std::string ping = row.ping.Get()->Text();
        // The measured time differs from run to run, so only the form is checked: some text that
        // ends in " ms".
        EXPECT_EQ(!ping.empty() && ping.find(" ms") == ping.size() - 3, expected[i].pinged) << i << " " << ping;
        EXPECT_EQ(row.join.Get()->Interactable(), expected[i].joinable) << i;
    }
    EXPECT_TRUE(board.quickJoin.Get()->Interactable());
    EXPECT_TRUE(board.refresh.Get()->Interactable());
    // While the rooms are being looked up, nothing can be joined.
    board.refresh.Get()->Press();
    // The press starts the look-up at once, before any frame. Row one could be joined a moment
    // ago, so the phase alone must be what disables it below.
    ASSERT_EQ(Matchmaker().Current(), Phase::Querying);
    board.Refresh();
    EXPECT_FALSE(board.quickJoin.Get()->Interactable());
    EXPECT_FALSE(board.rows[0].join.Get()->Interactable());
    EXPECT_FALSE(board.refresh.Get()->Interactable());
}

TEST_F(RoomBoardTest, AfterAFailedJoinTheListKeepsRefreshingByItself) {
    Answering(1, 8, 8);  // the only room is full, so joining it fails
    RoomBoard& board = Board(0.5f);
    ASSERT_TRUE(Browsed());
    Network().JoinRoom(1);
    ASSERT_TRUE(PumpUntil([] { return Matchmaker().Current() == Phase::Failed; }, 20));
    board.Refresh();
    EXPECT_TRUE(board.refresh.Get()->Interactable());
    // The full room makes the join fail, and the status names the room by its number, while the
    // rows spell it out.
    EXPECT_EQ(board.status.Get()->Text(), "Room 1 is full");
    // The next look-up comes by itself, and the list is up to date again.
    const float failedAt = Matchmaker().LastBrowseTime();
    // Compared with the time noted after the failure, so the look-up made before the join cannot
    // satisfy it.
    ASSERT_TRUE(PumpUntil([&] { return Matchmaker().LastBrowseTime() > failedAt; }, 10));
    EXPECT_TRUE(Browsed());
}

}  // namespace
}  // namespace qm::test
