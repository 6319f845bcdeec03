/*
 * Runs a dedicated room and a bare client link in one process, both moved on by the same frame
 * loop. Each wait goes through StepUntil: a frame steps the room, then the pumps read what the
 * link received, and the flags they set end the wait. Waits are counted in frames, so a silent
 * room ends them too. Join takes a link from connecting to the room's answer, and Deliver relies
 * on the clock answers that Poll records.
 */
#include "support/LiveRoom.h"

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "content/FirstScene.h"
#include "engine/replication/ReplicationSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Stream.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/session/GameNetwork.h"
#include "support/AccountServiceProcess.h"
#include "support/FuzzCheck.h"
#include "support/RoomPorts.h"

namespace qm::fuzz {
namespace {

// At k_FrameStep, 900 frames are 10 s of the stepped clock, and the 120 below about 1.3 s.
constexpr int k_JoinFrames = 900;     // frames a join may take before the room counts as broken
constexpr int k_DeliverFrames = 120;  // frames the room may take to read one delivery

// Stops the room before the statics it reports to go, as the program itself does at its end.
void ShutDownRoom() {
    eng::Application::ShutDown();
    eng::Scene::Reset();
}

}  // namespace

LiveRoom& LiveRoom::Get() {
    // Kept to the process's end on purpose: the room shuts down at exit, not with a static.
    static LiveRoom* s_Room = new LiveRoom();
    return *s_Room;
}

LiveRoom::LiveRoom() {
    static eng::test::TemporaryFolder s_Settings;
    setenv("XDG_CONFIG_HOME", (s_Settings.Path() / "config").c_str(), 1);
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, GameConfig::CreateDefault().net.statusPortOffset);
    QM_FUZZ_CHECK(port.has_value());
    m_Port = *port;
    eng::SetProcessArguments({"quillmarch", "-server", "-headless", "-port", std::to_string(m_Port), "-serverKey",
                              std::string(k_RoomKey), "-allowGuests"});
    eng::ResetProcessState();
    eng::Time::SetSteppedRealClock(true);
    eng::Application::AddSystem(std::make_unique<eng::ReplicationSystem>());
    eng::Application::SetFirstScene([] {
        AppBootstrap::Init();
        BuildFirstScene();
    });
    eng::Application::StartUp();
    // Registered after s_Settings is built, so at exit it runs before that folder's destructor:
    // the room still has its settings while it shuts down.
    std::atexit(ShutDownRoom);
    // Steps through this object, not Get(), whose static is still being initialised here.
    QM_FUZZ_CHECK(StepUntil([this] { return Session().IsServer(); }, k_JoinFrames));
}

eng::NetSession& LiveRoom::Session() const { return *GameNetwork::Instance()->Session(); }

// A pump must not call Pump: growing the vector would invalidate the iterators of this loop.
void LiveRoom::Step() {
    eng::Application::StepFrame(k_FrameStep);
    for (const auto& pump : m_Pumps) pump();
}

// The condition is tested before each step and once after the last, so 2 frames mean up to three
// tests, and 0 frames test without stepping.
bool LiveRoom::StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

std::vector<uint8_t> OneMessage(eng::MessageKind kind, std::span<const uint8_t> body) {
    eng::Outbox box(eng::k_MaxPacketBytes);
    // A message the box does not take gives an empty vector instead of a packet.
    if (!box.Add(kind, body)) return {};
    return box.Take().front();
}

RogueClient::RogueClient(LiveRoom& room) : m_Room(room) {
    // The room keeps this lambda for good, so the client must stay alive at the same address for
    // as long as the room is stepped.
    room.Pump([this] { Poll(); });
}

void RogueClient::Poll() {
    if (!m_Link) return;
    for (const eng::LinkEvent& event : m_Link->Poll()) {
        switch (event.kind) {
            case eng::LinkEvent::Kind::Connected:
                m_Connected = true;
                break;
            case eng::LinkEvent::Kind::Disconnected:
                m_Gone = true;
                break;
            case eng::LinkEvent::Kind::Packet:
                if (event.channel == eng::k_ReliableChannel) m_Reliable.push_back(event.data);
                for (const eng::MessageView& message : eng::SplitMessages(event.data).messages) {
                    eng::ReadStream stream(message.body);
                    if (message.kind == eng::MessageKind::Welcome) {
                        stream.Value(m_Id);
                        m_Welcomed = stream.Ok();
                    } else if (message.kind == eng::MessageKind::Goodbye) {
                        stream.Text(m_Refusal, eng::k_MaxTextBytes);
                    } else if (message.kind == eng::MessageKind::Clock) {
                        // Read into a local first, so a message cut short leaves the last good
                        // stamp standing.
                        double stamp = 0;
                        stream.Value(stamp);
                        if (stream.Ok()) m_LastStamp = stamp;
                    }
                }
                break;
        }
    }
}

void RogueClient::Leave() {
    if (m_Link && m_Connected && !m_Gone) {
        m_Link->DisconnectNow(m_Link->ServerPeer());
        m_Link->Flush();
    }
    m_Link.reset();
    // Cleared because the next link reuses these flags; the refusal text stays readable until the
    // next Join.
    m_Connected = m_Welcomed = m_Gone = false;
}

JoinOutcome RogueClient::Join(std::span<const uint8_t> payload) {
    Leave();
    m_Reliable.clear();
    m_Refusal.clear();
    std::string error;
    m_Link = eng::EnetLink::Connect("127.0.0.1", m_Room.Port(), error);
    if (!m_Link) return JoinOutcome::NoAnswer;
    // The wait also ends when the link is lost, so m_Gone is tested again before anything is sent.
    if (!m_Room.StepUntil([this] { return m_Connected || m_Gone; }, k_JoinFrames) || m_Gone) {
        return JoinOutcome::NoAnswer;
    }
    m_Link->Send(m_Link->ServerPeer(), eng::k_ReliableChannel, OneMessage(eng::MessageKind::Hello, payload));
    m_Link->Flush();
    if (!m_Room.StepUntil([this] { return m_Welcomed || m_Gone; }, k_JoinFrames)) return JoinOutcome::NoAnswer;
    if (m_Welcomed) return JoinOutcome::Welcomed;
    // A link dropped without a reason counts as no answer; only a Goodbye with text is a refusal.
    return m_Refusal.empty() ? JoinOutcome::NoAnswer : JoinOutcome::Refused;
}

bool RogueClient::Ready() {
    if (m_Link && m_Welcomed && !m_Gone) return true;
    const GameNetwork& network = *GameNetwork::Instance();
    return Join(network.Payload(network.Password())) == JoinOutcome::Welcomed;
}

void RogueClient::Deliver(uint8_t channel, std::span<const uint8_t> packet) {
    if (!m_Link) return;
    m_Link->Send(m_Link->ServerPeer(), channel, packet);
    // Stamps keep rising across links and are never reset, so an earlier answer cannot end a later
    // wait: the first delivery waits for 1, the next for 2.
    const double stamp = m_NextStamp++;
    eng::WriteStream ping;
    double unanswered = 0;
    ping.Value(stamp);
    ping.Value(unanswered);
    m_Link->Send(m_Link->ServerPeer(), eng::k_ReliableChannel, OneMessage(eng::MessageKind::Clock, ping.Data()));
    m_Link->Flush();
    m_Room.StepUntil([this, stamp] { return m_LastStamp >= stamp || m_Gone; }, k_DeliverFrames);
}

}  // namespace qm::fuzz
