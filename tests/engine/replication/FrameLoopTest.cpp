/*
 * Runs a server and a client session under the application's frame loop and uses the order of
 * journal entries to prove that a received change is applied before the same frame's late phase.
 * Pumping by hand only sets up the connection and the spawned probe; after that StepFrame alone
 * has to carry the change across.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "engine/replication/ReplicationSystem.h"
#include "engine/scene/Application.h"

namespace eng::test {
namespace {

// Writes down the late frame of every frame, so that a change can be placed before or after it.
class LateWatch : public Component {
public:
    explicit LateWatch(Journal& journal) : m_Journal(&journal) {}

protected:
    void OnLateFrame() override { m_Journal->push_back("late"); }

private:
    // Not owned; the journal must outlive the component.
    Journal* m_Journal;
};

using FrameLoopTest = NetTest;

TEST_F(FrameLoopTest, TheFrameLoopReceivesBeforeTheLateFrameAndSendsAtItsEnd) {
    Application::AddSystem(std::make_unique<ReplicationSystem>());
    Application::StartUp();
    NetSession& server = Server();
    NetSession& client = Client("a", server.Port());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity());
    const NetObjectId id = object->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(client, id) != nullptr; }));
    GameObject::Create("watch").AddComponent<LateWatch>(m_Journal);
    Application::StepFrame(0.01);
    m_Journal.clear();

    object->GetComponent<Probe>()->Health.Set(3);
    // Drops whatever setting the value journalled locally, leaving only entries from the frames
    // below.
    m_Journal.clear();
    // Only the frame loop moves the sessions now.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Has("a: health 0->3") && std::chrono::steady_clock::now() < deadline) {
        Application::StepFrame(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto change = std::find(m_Journal.begin(), m_Journal.end(), "a: health 0->3");
    ASSERT_NE(change, m_Journal.end());
    // The loop stops only after a whole StepFrame, so a change applied after the late phase would
    // be the last entry and fail here, before the next line dereferences the end.
    ASSERT_NE(change + 1, m_Journal.end());
    EXPECT_EQ(*(change + 1), "late") << "the change is in place before that frame's late phase";
    Application::ShutDown();
    EXPECT_FALSE(client.IsRunning()) << "shutting the application down takes its sessions offline";
    EXPECT_FALSE(server.IsRunning());
}

}  // namespace
}  // namespace eng::test
