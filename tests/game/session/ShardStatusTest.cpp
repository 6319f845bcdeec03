/*
 * Plays both ends of a small text exchange: a client sends a query with a protocol name and a
 * nonce, and a room answers with its figures in seven fields split by "|". The first test covers
 * the room's side, from Query to AnswerTo; the second covers the client's, where AnswerNonce has
 * to accept an answer before ReadAnswer takes the figures from it. The last test checks the number
 * and port parsing by itself. Expected texts are written out whole, so a changed tag or field
 * order shows up here.
 */
#include "game/session/ShardStatus.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr std::string_view k_Protocol = "proto-7";

TEST(ShardStatusTest, ARoomAnswersOnlyAQueryOfItsOwnProtocolAndEchoesTheNonceAsSent) {
    // Four different values, so that two figures swapped in the answer would show: players 3, max
    // 8, shard 2, port 7778.
    const ShardStatus::RoomFigures room{3, 8, 2, 7778};
    struct Case {
        std::string query;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {ShardStatus::Query(k_Protocol, 41), "QMA|proto-7|41|3|8|2|7778"},
        {"QMQ|proto-7|abc", "QMA|proto-7|abc|3|8|2|7778"},      // the nonce is not checked
        {"QMQ|proto-7|5|extra|x", "QMA|proto-7|5|3|8|2|7778"},  // later fields are ignored
        {"QMQ|proto-7|", "QMA|proto-7||3|8|2|7778"},
        {"QMQ|proto-7", std::nullopt},
        {"qmq|proto-7|5", std::nullopt},
        {"QMQ|proto-8|5", std::nullopt},
        {"QMA|proto-7|5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ShardStatus::AnswerTo(c.query, k_Protocol, room), c.answer) << c.query;
    // A negative nonce keeps its sign in the text.
    EXPECT_EQ(ShardStatus::Query(k_Protocol, -3), "QMQ|proto-7|-3");
}

TEST(ShardStatusTest, TheClientReadsTheNonceFirstAndTheFiguresAfterwards) {
    struct Case {
        std::string answer;
        std::optional<int32_t> nonce;
        bool figures;  // players and max read
        // Empty also when the answer is read but its shard field is no number, as with "x".
        std::optional<int32_t> shard;
    };
    const Case cases[] = {
        {"QMA|proto-7|12|3|8|2|7778", 12, true, 2},
        {"QMA|proto-7|12|3|8|x|7778", 12, true, std::nullopt},  // the shard is kept
        {"QMA|proto-7|12|3|eight|2|7778", 12, false, std::nullopt},
        {"QMA|proto-7|12|3|8|2", std::nullopt, false, std::nullopt},  // the port field must be there
        {"QMA|proto-7|abc|3|8|2|7778", std::nullopt, false, std::nullopt},
        {"QMA|proto-6|12|3|8|2|7778", std::nullopt, false, std::nullopt},
        {"QMQ|proto-7|12|3|8|2|7778", std::nullopt, false, std::nullopt},
        {"QMA|proto-7|99999999999|3|8|2|7778", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShardStatus::AnswerNonce(c.answer, k_Protocol), c.nonce) << c.answer;
        // The rest is read only once the nonce has been taken.
        if (!c.nonce) continue;
        // ReadAnswer is not given the protocol, so a foreign answer has to be stopped by
        // AnswerNonce before this call.
        const auto read = ShardStatus::ReadAnswer(c.answer, 12);
        ASSERT_EQ(read.has_value(), c.figures) << c.answer;
        if (!read) continue;
        EXPECT_EQ(read->players, 3);
        EXPECT_EQ(read->max, 8);
        EXPECT_EQ(read->shard, c.shard);
    }
}

TEST(ShardStatusTest, NumbersAndPorts) {
    EXPECT_EQ(ShardStatus::ParseInt32(" -12 "), -12);
    EXPECT_EQ(ShardStatus::ParseInt32("+7"), 7);
    // One sign is accepted, not two.
    EXPECT_EQ(ShardStatus::ParseInt32("+-7"), std::nullopt);
    // One more than the largest int32_t, 2147483647: the result is nothing, not a clamped or
    // wrapped number.
    EXPECT_EQ(ShardStatus::ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ShardStatus::ParseInt32("12a"), std::nullopt);
    EXPECT_EQ(ShardStatus::ParseInt32(""), std::nullopt);
    EXPECT_EQ(ShardStatus::ParsePort("65535"), 65535);
    EXPECT_EQ(ShardStatus::ParsePort("65536"), std::nullopt);
    EXPECT_EQ(ShardStatus::ParsePort("-1"), std::nullopt);
    // With game port 7777 and offset 100 the status port is 7877; nothing past the last port.
    EXPECT_EQ(ShardStatus::StatusPortOf(7777, 100), 7877);
    EXPECT_EQ(ShardStatus::StatusPortOf(7779, 100), 7879);
    EXPECT_EQ(ShardStatus::StatusPortOf(65435, 100), 65535);
    // 65436 + 100 = 65536, one past the last port, while 65435 above still lands on 65535.
    EXPECT_EQ(ShardStatus::StatusPortOf(65436, 100), std::nullopt);
}

}  // namespace
}  // namespace qm
