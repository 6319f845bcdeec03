// What a joining link says first, into a live room that checks join tickets and lets guests in:
// each input is the payload of a new link's first message. The room decides at once, admitting
// or refusing with a reason, and goes on serving; the payload's reading gives back what the
// game's own writing of the same fields would.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/session/ConnectionPayload.h"
#include "support/FuzzCheck.h"
#include "support/LiveRoom.h"

namespace {

void CheckReading(std::span<const uint8_t> payload) {
    const qm::ConnectionFields fields = qm::ReadConnectionPayload(payload);
    if (payload.size() > qm::k_MaxConnectionPayloadBytes) {
        QM_FUZZ_CHECK(fields.protocol.empty() && fields.password.empty() && fields.ticket.empty());
        return;
    }
    const qm::ConnectionFields again =
        qm::ReadConnectionPayload(qm::BuildConnectionPayload(fields.protocol, fields.password, fields.ticket));
    QM_FUZZ_CHECK(again.protocol == fields.protocol);
    QM_FUZZ_CHECK(again.password == fields.password);
    QM_FUZZ_CHECK(again.ticket == fields.ticket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::fuzz;
    const std::span<const uint8_t> payload(data, size);
    CheckReading(payload);
    // A link carries nothing longer as one message; the reading above has seen it all the same.
    if (size > eng::k_MaxMessageBytes) return 0;
    static LiveRoom& room = LiveRoom::Get();
    static RogueClient joiner(room);
    const JoinOutcome outcome = joiner.Join(payload);
    QM_FUZZ_CHECK(outcome != JoinOutcome::NoAnswer);
    joiner.Leave();
    QM_FUZZ_CHECK(room.Session().IsServer());
    return 0;
}
