#pragma once
// The first scene served from this process as a dedicated room on a free loopback port, on a
// stepped clock, driven one frame at a time by a fuzz target; and a bare link let into it with the
// game's own connection payload, which sends whatever it is given. The room is made on first use
// and shut down when the process exits; its stored settings live in a temporary folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetTypes.h"

namespace qm::fuzz {

// The room's server key: join tickets signed with it are the room's own. Guests come in as well.
constexpr std::string_view k_RoomKey = "fuzzing-room-key";

class LiveRoom {
public:
    static constexpr double k_FrameStep = 1.0 / 90.0;  // s of the stepped clock a frame

    static LiveRoom& Get();
    uint16_t Port() const { return m_Port; }
    eng::NetSession& Session() const;

    // One frame of the room, and of every link pumped with it.
    void Step();
    // Steps until `done` holds, at most `frames` frames; whether it held.
    bool StepUntil(const std::function<bool()>& done, int frames);
    // Polled after every frame.
    void Pump(std::function<void()> pump) { m_Pumps.push_back(std::move(pump)); }

private:
    LiveRoom();
    uint16_t m_Port = 0;
    std::vector<std::function<void()>> m_Pumps;
};

enum class JoinOutcome { Welcomed, Refused, NoAnswer };

// A client's link to the room that speaks only as it is told.
class RogueClient {
public:
    explicit RogueClient(LiveRoom& room);

    // Drops the link it has, links afresh and sends the payload as its first message.
    JoinOutcome Join(std::span<const uint8_t> payload);
    // The reason the room gave with its last refusal.
    const std::string& Refusal() const { return m_Refusal; }
    // Drops the link at once.
    void Leave();
    // Joined with the game's own payload and welcomed; joins again first when the room has
    // dropped it. False when it cannot.
    bool Ready();
    eng::ClientId Id() const { return m_Id; }
    // Sends the packet on the channel, then steps the room until it has read it (a clock ping sent
    // behind it on the reliable channel has been answered) or has dropped the link.
    void Deliver(uint8_t channel, std::span<const uint8_t> packet);
    // Every packet the room sent on the reliable channel since the link was made.
    const std::vector<std::vector<uint8_t>>& ReliableReceived() const { return m_Reliable; }

private:
    void Poll();

    LiveRoom& m_Room;
    std::unique_ptr<eng::EnetLink> m_Link;
    bool m_Connected = false;
    bool m_Welcomed = false;
    bool m_Gone = false;
    eng::ClientId m_Id = 0;
    std::string m_Refusal;
    double m_LastStamp = -1;  // the stamp of the newest clock answer
    double m_NextStamp = 1;
    std::vector<std::vector<uint8_t>> m_Reliable;
};

// A packet of one message, framed as the session frames them.
std::vector<uint8_t> OneMessage(eng::MessageKind kind, std::span<const uint8_t> body);

}  // namespace qm::fuzz
