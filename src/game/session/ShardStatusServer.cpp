#include "game/session/ShardStatusServer.h"

#include <array>

#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "game/config/GameConfig.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardStatus.h"

namespace qm {
namespace {

// A scene forgotten without its callbacks (as tests do) must not leave the singleton behind.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { ShardStatusServer::ForgetInstance(); });
    return true;
}();

}  // namespace

void ShardStatusServer::OnCreate() { s_Instance = this; }

void ShardStatusServer::OnDestroy() {
    End();
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

void ShardStatusServer::Begin(uint16_t gamePort, int32_t shard) {
    End();
    const NetConfig& net = GameConfig::Instance().net;
    m_GamePort = gamePort;
    m_Shard = shard;
    const std::optional<uint16_t> port = ShardStatus::StatusPortOf(gamePort, net.statusPortOffset);
    // Clients never ask beyond the last port, so a wrapped-round port would only answer for the
    // wrong room; the room then runs without a responder.
    m_StatusPort = port.value_or(static_cast<uint16_t>(gamePort + net.statusPortOffset));
    if (!port) {
        eng::LogWarning("[Quillmarch] Shard status port UDP {} unavailable: {}", gamePort + int{net.statusPortOffset},
                        "beyond the last port 65535");
        return;
    }
    if (!m_Udp.Bind("0.0.0.0", m_StatusPort)) {
        eng::LogWarning("[Quillmarch] Shard status port UDP {} unavailable: {}", m_StatusPort, m_Udp.Error());
        m_Udp.Close();
        return;
    }
    eng::LogInfo("[Quillmarch] Shard {} status on UDP {}", m_Shard, m_StatusPort);
}

void ShardStatusServer::End() { m_Udp.Close(); }

void ShardStatusServer::OnFrame() { AnswerPending(); }

void ShardStatusServer::AnswerPending() {
    if (!m_Udp.IsOpen()) return;
    const NetConfig& net = GameConfig::Instance().net;
    std::array<uint8_t, k_DatagramBytes> buffer{};
    for (int read = 0; read < k_MaxDatagramsPerFrame; ++read) {
        const std::optional<eng::UdpReceived> received = m_Udp.ReceiveFrom(buffer);
        // Nothing more, or a socket error: either way this frame's work ends here.
        if (!received) return;
        const std::string_view text(reinterpret_cast<const char*>(buffer.data()), received->size);
        ShardStatus::RoomFigures room;
        const eng::NetSession* session = eng::NetSession::Current();
        room.players = session && session->IsServer() ? session->ConnectedCount() : 0;
        const GameNetwork* network = GameNetwork::Instance();
        room.max = network ? network->MaxPlayers() : net.maxPlayers;
        room.shard = m_Shard;
        room.port = m_GamePort;
        const std::optional<std::string> answer = ShardStatus::AnswerTo(text, net.Protocol(), room);
        if (answer) m_Udp.SendTo(received->from, *answer);
    }
}

}  // namespace qm
