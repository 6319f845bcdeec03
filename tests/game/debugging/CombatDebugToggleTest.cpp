// The rig's debug gesture switches the combat debug view: a click of the left stick, or F1.

#include <gtest/gtest.h>

#include "../player/RigFixture.h"
#include "engine/render/Keyboard.h"
#include "game/debugging/CombatDebugView.h"

namespace qm::test {
namespace {

TEST_F(RigTest, TheDebugGestureSwitchesTheCombatDebugView) {
    eng::GameObject::Create("DebugView").AddComponent<CombatDebugView>();
    Step();
    ASSERT_FALSE(CombatDebugView::Enabled());

    Device().Press(eng::InputControl::LeftStickClick);
    Step();
    Device().Release(eng::InputControl::LeftStickClick);
    Step();
    EXPECT_TRUE(CombatDebugView::Enabled());

    eng::KeySet keys;
    keys.set(static_cast<size_t>(eng::Key::F1));
    eng::Keyboard::Update(keys);
    Step();
    eng::Keyboard::Update(eng::KeySet{});
    Step();
    EXPECT_FALSE(CombatDebugView::Enabled()) << "one press, one switch";
}

}  // namespace
}  // namespace qm::test
