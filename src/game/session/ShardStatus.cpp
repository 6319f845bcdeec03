/*
 * Writes and reads the text messages that clients and rooms exchange about a room's state. The
 * client reads an answer in two steps: AnswerNonce checks the head and gives the nonce, then
 * ReadAnswer takes the figures. The functions share no state, and input they cannot use yields an
 * empty optional.
 */
#include "game/session/ShardStatus.h"

#include <fmt/format.h>

#include <charconv>

#include "game/core/TextTrim.h"

namespace qm::ShardStatus {
namespace {

constexpr size_t k_QueryFields = 3;
constexpr size_t k_AnswerFields = 7;
constexpr int64_t k_LastPort = 65535;

// from_chars takes no leading plus, so one is stripped by hand, and "+-5" is refused. The whole
// text must be used up and fit the type: "12a" gives none, and so does 70000 read as a port.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    text = TrimSpace(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The views point into the caller's text and must not outlive it. "a||b" gives three fields, the
// middle one empty; empty text gives one empty field.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseNumber<int32_t>(text); }

std::optional<uint16_t> ParsePort(std::string_view text) { return ParseNumber<uint16_t>(text); }

std::optional<uint16_t> StatusPortOf(int64_t gamePort, uint16_t offset) {
    // Summed in 64 bits: 65000 with an offset of 1000 gives 66000 and so none, where 16 bits would
    // wrap to 464.
    const int64_t port = gamePort + offset;
    if (gamePort < 0 || port > k_LastPort) return std::nullopt;
    return static_cast<uint16_t>(port);
}

std::string Query(std::string_view protocol, int32_t nonce) {
    return fmt::format("{}|{}|{}", k_QueryTag, protocol, nonce);
}

std::optional<std::string> AnswerTo(std::string_view query, std::string_view protocol, const RoomFigures& room) {
    const std::vector<std::string_view> fields = Fields(query);
    if (fields.size() < k_QueryFields || fields[0] != k_QueryTag || fields[1] != protocol) return std::nullopt;
    return fmt::format("{}|{}|{}|{}|{}|{}|{}", k_AnswerTag, protocol, fields[2], room.players, room.max, room.shard,
                       room.port);
}

std::optional<int32_t> AnswerNonce(std::string_view text, std::string_view protocol) {
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() < k_AnswerFields || fields[0] != k_AnswerTag || fields[1] != protocol) return std::nullopt;
    return ParseInt32(fields[2]);
}

// Checks neither tag nor protocol, so AnswerNonce has to pass the text first. An unreadable shard
// field does not reject the answer.
std::optional<Answer> ReadAnswer(std::string_view text, int32_t nonce) {
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() < k_AnswerFields) return std::nullopt;
    const std::optional<int32_t> players = ParseInt32(fields[3]);
    const std::optional<int32_t> max = ParseInt32(fields[4]);
    if (!players || !max) return std::nullopt;
    return Answer{nonce, *players, *max, ParseInt32(fields[5])};
}

}  // namespace qm::ShardStatus
