// The client's answer to hit and clash reports, heard through the real impact sound player: the
// bookkeeping of every report, the sound each kind of hit makes, the blocked hit's lone sound, the
// refusal of an impact type that is none of the kinds, and parry sparks that gore does not switch
// off.

#include "game/feedback/CombatFeedback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/system/Resources.h"
#include "game/core/BodyTables.h"
#include "game/feedback/ImpactAudio.h"
#include "support/WoundScene.h"

namespace qm::test {
namespace {

// Hands made-up hit and clash reports to CombatFeedback's static functions and works out from the
// impact sound player which sounds they caused. Heard notes the player's next voice before and
// after a report, then names each voice used in between by its clip. This needs a distinct clip
// for each kind, which the empty asset folder ensures, and an audio system that exists before the
// scene is set up. Counters and the last hit are static, so the tests compare counts with a value
// read beforehand.
class CombatFeedbackTest : public WoundScene {
protected:
    void SetUp() override {
        // No recordings: every kind plays its own made clip, which names it.
        m_Assets = std::filesystem::path(::testing::TempDir()) / "combat-feedback";
        // Clears what an interrupted earlier run may have left, so no recording can take the place
        // of a made clip.
        std::filesystem::remove_all(m_Assets);
        std::filesystem::create_directories(m_Assets);
        eng::SetAssetRoot(m_Assets);
        m_Audio = std::make_unique<eng::AudioSystem>(eng::AudioOutput::Manual);
        WoundScene::SetUp();
    }
    void TearDown() override {
        // Undone in reverse order: the scene goes first, then the audio system it played through,
        // then the asset root and its folder.
        WoundScene::TearDown();
        m_Audio.reset();
        eng::SetAssetRoot({});
        std::filesystem::remove_all(m_Assets);
    }

    // The kinds that `report` played, in order (fewer than the twelve voices).
    template <class F>
    static std::vector<ImpactSound> Heard(F&& report) {
        // The player may not exist before the first report. Counting then starts at voice 0, and
        // the instance is fetched again after the report because the report may have made it.
        const ImpactAudio* before = ImpactAudio::Instance();
        const int first = before != nullptr ? before->NextVoice() : 0;
        report();
        std::vector<ImpactSound> heard;
        const ImpactAudio* player = ImpactAudio::Instance();
        if (player == nullptr) return heard;
        // Voices are used in a ring, so the difference is wrapped. With 12 voices, going from 11
        // to 1 gives (1 - 11 + 12) % 12 = 2, which means voices 11 and 0. Twelve sounds in one
        // report would come out as none.
        const int played = (player->NextVoice() - first + ImpactAudio::k_Voices) % ImpactAudio::k_Voices;
        for (int i = 0; i < played; ++i) {
            const eng::AudioSource* voice = player->Voice((first + i) % ImpactAudio::k_Voices);
            for (int k = 0; k < k_ImpactSoundCount; ++k) {
                // Clips are matched by identity, not by content.
                if (voice->clip == player->Clip(static_cast<ImpactSound>(k)))
                    heard.push_back(static_cast<ImpactSound>(k));
            }
        }
        return heard;
    }
    static std::vector<ImpactSound> HeardHit(const HitReport& r) {
        return Heard([&r] { CombatFeedback::OnHitReport(r); });
    }
    static std::vector<ImpactSound> HeardClash(const ClashReport& r) {
        return Heard([&r] { CombatFeedback::OnClashReport(r); });
    }

    // Sets only what the sound depends on in the plain cases. The other fields keep their
    // defaults, and a test changes them on the returned copy.
    static HitReport Hit(ImpactType type, float depthCm, float damage = 20.0f) {
        HitReport r;
        r.impactType = static_cast<uint8_t>(type);
        r.depthCm = depthCm;
        r.damage = damage;
        r.point = {0.0f, 1.2f, 0.0f};
        return r;
    }

    std::filesystem::path m_Assets;
    std::unique_ptr<eng::AudioSystem> m_Audio;
};

using S = ImpactSound;

TEST_F(CombatFeedbackTest, EachKindOfHitSoundsItsOwnWay) {
    struct Row {
        const char* name;
        HitReport report;
        std::vector<ImpactSound> heard;
    };
    HitReport severed = Hit(ImpactType::Slash, 4.0f);
    // The code is the bone's index plus one, so 0 is free to mean that nothing was severed. With
    // sixteen bones the valid codes are 1 to 16, and the next case uses 17.
    severed.severedBoneCode = static_cast<uint8_t>(Bone::ForearmL) + 1;
    // A bone code past the sixteen bones names no bone: nothing was severed.
    HitReport pastTheBones = Hit(ImpactType::Slash, 4.0f);
    pastTheBones.severedBoneCode = static_cast<uint8_t>(k_BoneCount) + 1;
    HitReport artery = Hit(ImpactType::Thrust, 1.0f);
    // One bit per organ. The cut is only 1 cm deep, so it sounds as Flesh, and the heart bit adds
    // the Gush.
    artery.organMask = static_cast<uint16_t>(Organs::Bit(OrganType::Heart));
    HitReport crushed = Hit(ImpactType::Flat, 0.0f, 30.0f);
    crushed.organMask = static_cast<uint16_t>(Organs::Bit(OrganType::Brain));
    // The same brain hit with one point less damage: 30 adds the Bone sound to the blow, 29 does
    // not.
    HitReport weakBrain = Hit(ImpactType::Flat, 0.0f, 29.0f);
    weakBrain.organMask = crushed.organMask;
    HitReport torn = Hit(ImpactType::Slash, 1.0f);
    // A 1 cm slash alone is just Flesh, so the Squelch and the second cut sound in its row come
    // from these two flags.
    torn.flags = HitFlags::TornOff | HitFlags::Bisected;
    const std::vector<Row> rows = {
        {"slash 2 cm", Hit(ImpactType::Slash, 2.0f), {S::Slice}},
        {"slash 1.9 cm", Hit(ImpactType::Slash, 1.9f), {S::Flesh}},
        {"thrust 3 cm", Hit(ImpactType::Thrust, 3.0f), {S::Stab}},
        {"thrust 2.9 cm", Hit(ImpactType::Thrust, 2.9f), {S::Flesh}},
        {"flat", Hit(ImpactType::Flat, 0.0f), {S::Blunt}},
        {"severed", severed, {S::Slice, S::Bone, S::Gush}},
        {"bone code past the bones", pastTheBones, {S::Slice}},
        {"artery", artery, {S::Flesh, S::Gush}},
        {"crushed skull", crushed, {S::Blunt, S::Bone}},
        {"bruised head", weakBrain, {S::Blunt}},
        {"torn and bisected", torn, {S::Flesh, S::Squelch, S::Slice}},
    };
    for (const Row& row : rows) {
        // The lists are compared in order, so the sound of the blow itself must come before the
        // extras. The depth limits are inclusive: a slash of 2.0 cm is a Slice and one of 1.9 cm
        // is Flesh.
        EXPECT_EQ(HeardHit(row.report), row.heard) << row.name;
    }
}

TEST_F(CombatFeedbackTest, EveryReportCountsButABlockedOrHarmlessOneShowsLittleOrNothing) {
    const int count = CombatFeedback::HitCount();
    HitReport blocked = Hit(ImpactType::Slash, 5.0f, 80.0f);
    blocked.blocked = true;
    // Depth, damage and a severed bone would all be heard on an open hit, so a lone Block shows
    // that blocking overrides them.
    blocked.severedBoneCode = 3;
    EXPECT_EQ(HeardHit(blocked), std::vector<ImpactSound>{S::Block});

    HitReport harmless = Hit(ImpactType::Slash, 5.0f, 0.49f);
    // An arbitrary mark that lets the check below recognise this report as the last hit, although
    // it made no sound.
    harmless.volume = 7;
    EXPECT_TRUE(HeardHit(harmless).empty());
    EXPECT_EQ(CombatFeedback::HitCount(), count + 2);
    ASSERT_TRUE(CombatFeedback::HasLastHit());
    EXPECT_EQ(CombatFeedback::LastHit().volume, 7);
    EXPECT_FLOAT_EQ(CombatFeedback::LastHit().damage, 0.49f);
}

TEST_F(CombatFeedbackTest, AnImpactTypeThatIsNoKindIsCountedAndRefused) {
    const int refused = CombatFeedback::RefusedReports();
    HitReport odd = Hit(ImpactType::Slash, 5.0f);
    // Slash, thrust and flat are the kinds, and 3 is none of them. With every organ bit set as
    // well, any organ effect that ran in spite of the refusal would be heard.
    odd.impactType = 3;
    odd.organMask = 0xFFFF;
    EXPECT_TRUE(HeardHit(odd).empty());
    EXPECT_EQ(CombatFeedback::RefusedReports(), refused + 1);
    // A refused report is still recorded as the last hit, with its odd type unchanged.
    EXPECT_EQ(CombatFeedback::LastHit().impactType, 3);
}

TEST_F(CombatFeedbackTest, AParrySparksEvenWithGoreOffAndAPlainClashShowsNothing) {
    MakeWoundHub();
    GoreFX::LocalGoreEnabled = false;
    ClashReport clash;
    clash.point = {0.0f, 1.4f, 0.3f};
    clash.intensity = 0.8f;
    // This clash is louder than the parry heard below at 0.7, yet it stays silent: the parry flag
    // decides, not the intensity.
    EXPECT_TRUE(HeardClash(clash).empty());
    EXPECT_EQ(SparkCount(), 0);

    clash.parry = true;
    clash.intensity = 0.0f;  // too quiet to hear, but it still sparks at half strength
    CombatFeedback::OnClashReport(clash);
    EXPECT_GT(SparkCount(), 0);
    clash.intensity = 0.7f;
    EXPECT_EQ(HeardClash(clash), std::vector<ImpactSound>{S::Parry});
    EXPECT_EQ(DropCount(), 0) << "no blood with gore off";
}

}  // namespace
}  // namespace qm::test
