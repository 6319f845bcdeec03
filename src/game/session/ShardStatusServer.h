#pragma once
// A room's status responder. Beside its game port every room answers the status query on a second
// UDP port, so that clients can see which rooms are up and how full before they connect. It opens
// its socket when the room's server has started and closes it when the server stops. It keeps no
// state between datagrams, and reads only a bounded number of them a frame, so that a flood of
// queries cannot hold up the room's frame.

#include <cstdint>
#include <optional>
#include "engine/scene/Ref.h"

#include "engine/net/UdpSocket.h"
#include "engine/scene/Component.h"

namespace qm {

class ShardStatusServer : public eng::Component {
public:
    // Datagrams read in one frame at most; the rest wait for the next frame.
    static constexpr int k_MaxDatagramsPerFrame = 64;
    // Bytes read of one datagram; a query is far shorter, and a longer one is cut and answered
    // only if what remains still reads as a query.
    static constexpr size_t k_DatagramBytes = 512;

    static ShardStatusServer* Instance() { return s_Instance.Get(); }
    static void ForgetInstance() { s_Instance = nullptr; }

    // Opens the status socket beside the game port (a second call replaces it). When the port
    // cannot be had the room runs on without answering, after a warning.
    void Begin(uint16_t gamePort, int32_t shard);
    void End();

    bool Open() const { return m_Udp.IsOpen(); }
    uint16_t StatusPort() const { return m_StatusPort; }

    // Answers what is waiting, at most k_MaxDatagramsPerFrame datagrams.
    void AnswerPending();

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    static inline eng::Ref<ShardStatusServer> s_Instance{};

    eng::UdpSocket m_Udp;
    uint16_t m_GamePort = 0;
    int32_t m_Shard = 0;
    uint16_t m_StatusPort = 0;
};

}  // namespace qm
