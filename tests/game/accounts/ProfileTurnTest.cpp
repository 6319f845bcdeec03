// A profile taken by the account service turns the local rig as the account asks, unless this
// device's settings board has chosen a turn of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/scene/GameObject.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/AccountService.h"
#include "game/accounts/AccountsFixture.h"
#include "game/player/RigFixture.h"

namespace qm::test {
namespace {

class ProfileTurnTest : public RigTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        RigTest::SetUp();
        m_Service = &eng::GameObject::Create("accounts").AddComponent<AccountService>();
        m_Snap = dynamic_cast<eng::SnapTurn*>(Rig().locomotion[0].Get());
        ASSERT_NE(m_Snap, nullptr);
        Rig().SetTurnAngle(90.0f);
    }

    static ProfileDto WithTurn(std::string style) {
        ProfileDto profile;
        profile.turnStyle = std::move(style);
        return profile;
    }

    SavedVariable m_ConfigHome{"XDG_CONFIG_HOME"};
    eng::test::TemporaryFolder m_Settings;
    AccountService* m_Service = nullptr;
    eng::SnapTurn* m_Snap = nullptr;
};

TEST_F(ProfileTurnTest, TheProfilesSnapAngleTurnsTheRigAndTheStoredChoiceWins) {
    m_Service->SetProfile(WithTurn("snap"));
    EXPECT_FLOAT_EQ(m_Snap->TurnAmount(), 90.0f) << "a snap without an angle leaves the turn alone";
    m_Service->SetProfile(WithTurn("snap45"));
    EXPECT_FLOAT_EQ(m_Snap->TurnAmount(), 45.0f);
    eng::StoredSettings().SetInt("qm.turn", 30);
    m_Service->SetProfile(WithTurn("snap60"));
    EXPECT_FLOAT_EQ(m_Snap->TurnAmount(), 30.0f);
}

}  // namespace
}  // namespace qm::test
