// The rooms' status datagrams, both ways. Each input is one datagram sent to the live room's status
// port, a well-formed query behind it that must still be answered; the same text is also read as a
// query by the answering rule and as an answer by the client's reading. An answer the room would
// give reads back, by the client's rule, as the room's own figures under the nonce it was asked with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/UdpSocket.h"
#include "game/config/GameConfig.h"
#include "game/session/ShardStatus.h"
#include "support/FuzzCheck.h"
#include "support/LiveRoom.h"

namespace {

namespace status = qm::ShardStatus;

constexpr int k_AnswerFrames = 60;  // frames the room may take to answer a query
constexpr size_t k_MaxAnswerBytes = 512;

void CheckRules(std::string_view text, std::string_view protocol) {
    const status::RoomFigures room{3, 8, 2, 7777};
    if (const std::optional<std::string> answer = status::AnswerTo(text, protocol, room)) {
        const std::optional<int32_t> asked = status::ParseInt32(status::Fields(text)[2]);
        const std::optional<int32_t> nonce = status::AnswerNonce(*answer, protocol);
        QM_FUZZ_CHECK(nonce == asked);
        if (nonce) {
            const std::optional<status::Answer> read = status::ReadAnswer(*answer, *nonce);
            QM_FUZZ_CHECK(read && read->players == room.players && read->max == room.max && read->shard == room.shard);
        }
    }
    if (const std::optional<int32_t> nonce = status::AnswerNonce(text, protocol)) {
        if (const std::optional<status::Answer> read = status::ReadAnswer(text, *nonce)) {
            QM_FUZZ_CHECK(read->nonce == *nonce);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string protocol(qm::GameConfig::Instance().net.Protocol());
    CheckRules(text, protocol);

    static LiveRoom& room = LiveRoom::Get();
    static eng::UdpSocket asker = [] {
        eng::UdpSocket socket;
        QM_FUZZ_CHECK(socket.Bind("127.0.0.1", 0));
        return socket;
    }();
    static int32_t nonce = 0;
    const std::optional<uint16_t> statusPort =
        status::StatusPortOf(room.Port(), qm::GameConfig::Instance().net.statusPortOffset);
    QM_FUZZ_CHECK(statusPort.has_value());
    const eng::UdpEndpoint to{"127.0.0.1", *statusPort};
    asker.SendTo(to, {data, size});
    const std::string query = status::Query(protocol, ++nonce);
    QM_FUZZ_CHECK(asker.SendTo(to, query));
    std::optional<int32_t> answered;
    room.StepUntil(
        [&] {
            std::array<uint8_t, k_MaxAnswerBytes> buffer{};
            while (const std::optional<eng::UdpReceived> got = asker.ReceiveFrom(buffer)) {
                const std::string_view answer(reinterpret_cast<const char*>(buffer.data()), got->size);
                if (status::AnswerNonce(answer, protocol) == nonce) answered = nonce;
            }
            return answered.has_value();
        },
        k_AnswerFrames);
    QM_FUZZ_CHECK(answered.has_value());
    return 0;
}
