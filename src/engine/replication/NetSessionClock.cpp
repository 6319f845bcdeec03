// The client's estimate of the server's clock: timed pings, answered with the server's time.

#include <cmath>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetVar.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng {

namespace {

constexpr double k_PingInterval = 0.5;      // s between a client's clock pings
constexpr double k_ClockJump = 0.25;        // s; an estimate this far off is taken whole
constexpr double k_ClockBlend = 0.1;        // share of each new estimate taken in
constexpr double k_RoundTripBlend = 0.125;  // share of each new round trip taken in
constexpr double k_MaxRoundTrip = 5.0;      // s; a ping answered later than this proves nothing

}  // namespace

void NetSession::SendPing() {
    const double now = Time::RealNow();
    if (now < m_NextPing) return;
    m_NextPing = now + k_PingInterval;
    WriteStream body;
    double stamp = now;
    double unanswered = 0;
    body(stamp, unanswered);
    PostToServer(Delivery::Unreliable, static_cast<uint8_t>(MessageKind::Clock), body.Data());
}

void NetSession::OnClockMessage(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    double stamp = 0;
    double serverTime = 0;
    stream(stamp, serverTime);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    if (fromClient) {
        // The answer carries the client's own stamp back, so it can time the round trip itself.
        WriteStream answer;
        double now = ServerTime();
        answer(stamp, now);
        Post(sender, Delivery::Unreliable, static_cast<uint8_t>(MessageKind::Clock), answer.Data());
        return;
    }
    const double now = Time::RealNow();
    const double roundTrip = now - stamp;
    if (!std::isfinite(serverTime) || !(roundTrip >= 0 && roundTrip <= k_MaxRoundTrip)) return;
    m_RoundTrip = m_RoundTrip < 0 ? roundTrip : m_RoundTrip + (roundTrip - m_RoundTrip) * k_RoundTripBlend;
    const double offset = serverTime + roundTrip * 0.5 - now;
    if (!m_ClockKnown || std::abs(offset - m_ClockOffset) > k_ClockJump) {
        m_ClockOffset = offset;
    } else {
        m_ClockOffset += (offset - m_ClockOffset) * k_ClockBlend;
    }
    m_ClockKnown = true;
}

}  // namespace eng
