// The overlay's lines as text: the last strike for blocked, severing, lethal and malformed reports,
// the players' lines and the shop's price labels.

#include <gtest/gtest.h>

#include <string>

#include "game/ui/DesktopHudText.h"

namespace qm {
namespace {

// Compares the text DesktopHudText builds with the exact strings expected, calling its static
// functions directly with no scene or session. Strike() supplies an unblocked slash whose
// measurements carry one digit more than the overlay prints, so the comparisons also pin the
// rounding: 7.26 reads 7.3 and 1.256 reads 1.26. Each test takes a fresh report and changes just
// the fields its case needs.
HitReport Strike() {
    HitReport r;
    r.impactType = static_cast<uint8_t>(ImpactType::Slash);
    r.region = static_cast<uint8_t>(RegionType::Arm);
    r.contactSpeed = 7.26f;
    r.energy = 41.04f;
    r.alignment = 0.876f;
    r.depthCm = 3.44f;
    r.pathDepthCm = 4.06f;
    r.energyDepthCm = 3.96f;
    r.damage = 22.46f;
    r.bleedRate = 1.256f;
    return r;
}

TEST(DesktopHudTextTest, TheLastStrikeReadsAsTheServerReportedIt) {
    HitReport severing = Strike();
    // The report carries the bone's number plus one, and the text takes the one off again before
    // it looks up the name.
    severing.severedBoneCode = static_cast<uint8_t>(Bone::ForearmL) + 1;
    severing.killed = true;
    EXPECT_EQ(DesktopHudText::StrikeText(severing, 3),
              "Last confirmed strike #3: Slash -> Arm  SEVERED ForearmL\n"
              "speed 7.3 m/s, energy 41.0 J, alignment 0.88\n"
              "penetration 3.4 cm (path 4.1, energy 4.0)\n"
              "damage 22.5, bleed 1.26/s, KILL");

    HitReport blocked = Strike();
    blocked.blocked = true;
    blocked.projectile = true;
    blocked.impactType = static_cast<uint8_t>(ImpactType::Thrust);
    const std::string text = DesktopHudText::StrikeText(blocked, 1);
    // The newline in the expected start matters: it shows that no SEVERED note follows the region
    // on this line.
    EXPECT_EQ(text.rfind("Last confirmed strike #1: projectile Thrust -> Arm\n", 0), 0u) << text;
    // The text after the final newline is the whole last line, so BLOCKED stands there alone in
    // place of damage and bleed.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "BLOCKED");
    EXPECT_EQ(text.find("damage"), std::string::npos);
}

TEST(DesktopHudTextTest, BytesThatNameNothingPrintTheirNumber) {
    HitReport r = Strike();
    r.impactType = 7;
    r.region = 200;
    r.severedBoneCode = 17;  // one past the last bone
    const std::string text = DesktopHudText::StrikeText(r, 1);
    // The unknown bone prints as 17 - 1 = 16, the bone's number and not the code in the report.
    // The highest bone is FootR, 15.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Last confirmed strike #1: 7 -> 200  SEVERED 16");
    EXPECT_EQ(DesktopHudText::ImpactName(2), "Flat");
    EXPECT_EQ(DesktopHudText::RegionName(4), "Leg");
    EXPECT_EQ(DesktopHudText::BoneName(15), "FootR");
    EXPECT_EQ(DesktopHudText::AccountLine(static_cast<AccountService::State>(9), nullptr), "Account: 9");
}

TEST(DesktopHudTextTest, PlayerLinesShowHealthOrTheFatalWoundAndOnlyAFastBleed) {
    struct Case {
        bool you;
        bool dead;
        float bleed;
        const char* expected;
    };
    // The wound is passed in each case but printed only for the dead. A bleed of 0.01 is left out
    // while 0.456 shows as 0.46, and death does not hide the bleed.
    const Case cases[] = {
        {true, false, 0.0f, "Ann (you): 71.5/100  life #2"},
        {false, false, 0.01f, "Ann: 71.5/100  life #2"},
        {false, false, 0.456f, "Ann: 71.5/100  bleed 0.46 HP/s  life #2"},
        {false, true, 2.0f, "Ann: DEAD (blood loss)  bleed 2.00 HP/s  life #2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopHudText::PlayerLine("Ann", c.you, c.dead, 71.46f, 100.0f, "blood loss", c.bleed, 2),
                  c.expected);
    }
}

TEST(DesktopHudTextTest, RoomsShopAndTimingLines) {
    ShardMatchmaker::ShardInfo room;
    room.shard = 2;
    room.players = 3;
    room.max = 8;
    room.pingMs = 12.6f;
    room.responded = true;
    EXPECT_EQ(DesktopHudText::RoomLabel(room), "Room 2: 3/8, 13 ms");
    // Players and ping keep their old values here, so the label has to go by the missing answer
    // alone.
    room.responded = false;
    EXPECT_EQ(DesktopHudText::RoomLabel(room), "Room 2: offline");
    EXPECT_EQ(DesktopHudText::ShopLabel("Arming sword", true, 100), "Arming sword (owned)");
    EXPECT_EQ(DesktopHudText::ShopLabel("War axe", false, -1), "War axe -1 coins");
    // Times go in as seconds and come out as whole milliseconds: 0.0426 s reads 43 ms.
    EXPECT_EQ(DesktopHudText::ClientTiming(0.0426, 0.1f), "RTT 43 ms   remote view delay 100 ms");
    EXPECT_EQ(DesktopHudText::ServerTiming(0.15f, 1, 2, 3), "Combat delay 150 ms   rejected poses 1 blades 2 throws 3");
    ProfileDto profile;
    profile.displayName = "Ann";
    profile.coins = 120;
    profile.kills = 4;
    EXPECT_EQ(DesktopHudText::AccountLine(AccountService::State::Ready, &profile),
              "Account: Ready  Ann  120 coins  4 kills");
    EXPECT_EQ(DesktopHudText::AccountLine(AccountService::State::Offline, nullptr), "Account: Offline");
    EXPECT_EQ(DesktopHudText::CreateCaption("Desk Fighter 42"), "Create account as \"Desk Fighter 42\"");
}

}  // namespace
}  // namespace qm
