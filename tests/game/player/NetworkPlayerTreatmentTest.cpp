// What the local human is told when a bandage or tourniquet goes on.

#include <gtest/gtest.h>

#include "game/player/NetworkPlayer.h"

namespace qm::test {
namespace {

TEST(BandagedTextTest, NamesWhatIsLeftInTheSingularThePluralOrAsTheLast) {
    struct Row {
        // The count picks the ending: 3 takes the plural, 1 the singular, and 0 turns into a
        // sentence about the last one instead of "0 left".
        uint8_t left;
        bool tourniquet;
        // A stump outranks the count: the row with 2 left expects no number at all, just the
        // advice to use a tourniquet.
        bool stump;
        const char* text;
    };
    for (const Row& row : {
             Row{3, false, false, "Wound bandaged  (3 bandages left)"},
             Row{1, false, false, "Wound bandaged  (1 bandage left)"},
             Row{0, false, false, "Wound bandaged  (that was the last bandage)"},
             Row{1, true, false, "Tourniquet on  (1 tourniquet left)"},
             Row{0, true, false, "Tourniquet on  (that was the last tourniquet)"},
             Row{2, false, true,
                 "Bandaged, but a stump keeps bleeding: bind it with a tourniquet (right of your belt)"},
         }) {
        EXPECT_EQ(NetworkPlayer::BandagedText(row.left, row.tourniquet, row.stump), row.text);
    }
}

}  // namespace
}  // namespace qm::test
