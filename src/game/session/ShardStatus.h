#pragma once
// The rooms' status datagrams. A client asks a room's status port "QMQ|protocol|nonce"; the room
// answers "QMA|protocol|nonce|players|max|shard|port" to whoever asked. Plain text, one message a
// datagram, fields split at bars, nothing escaped. Both ends drop whatever is not of their own
// protocol without a word.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ShardStatus {

constexpr std::string_view k_QueryTag = "QMQ";
constexpr std::string_view k_AnswerTag = "QMA";

// Room figures the responder puts in its answer.
struct RoomFigures {
    int32_t players = 0;
    int32_t max = 0;
    int32_t shard = 0;
    uint16_t port = 0;
};

// The numbers an accepted answer brings; `shard` only when its field reads as a number.
struct Answer {
    int32_t nonce = 0;
    int32_t players = 0;
    int32_t max = 0;
    std::optional<int32_t> shard;
};

// The fields of a datagram split at every bar.
std::vector<std::string_view> Fields(std::string_view text);
// A signed 32-bit number in decimal, optionally signed and surrounded by white space.
std::optional<int32_t> ParseInt32(std::string_view text);
// An unsigned 16-bit number in decimal, optionally surrounded by white space.
std::optional<uint16_t> ParsePort(std::string_view text);

// A room's status port beside its game port; none when it would pass the last port, 65535.
std::optional<uint16_t> StatusPortOf(int64_t gamePort, uint16_t offset);

std::string Query(std::string_view protocol, int32_t nonce);
// The answer to a query (its nonce echoed as sent), or none for a query to be dropped.
std::optional<std::string> AnswerTo(std::string_view query, std::string_view protocol, const RoomFigures& room);

// The client's reading of an answer's head: the tag, the protocol and a numeric nonce. None when
// any of them is wrong; the nonce is then not to be consumed.
std::optional<int32_t> AnswerNonce(std::string_view text, std::string_view protocol);
// The rest of an answer whose nonce has been consumed: players and max must be numbers, the
// port field must be there.
std::optional<Answer> ReadAnswer(std::string_view text, int32_t nonce);

}  // namespace qm::ShardStatus
