// The name keyboard and the first-run board, pressed through their buttons: capitals at word
// starts, dropped spaces, the length limits, the word lists' wrap-round and the turn angle that
// reaches the rig at once.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../player/RigFixture.h"
#include "content/ui/UiKit.h"
#include "engine/interaction/Locomotion.h"
#include "engine/scene/Scene.h"
#include "game/ui/NameKeyboard.h"
#include "game/ui/OnboardingPanel.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// Builds a name keyboard and an onboarding board inside a loaded scene and works them by calling
// Press on their buttons, with no simulated finger. Each fixture wires its buttons and labels into
// the component and keeps raw pointers to them for the tests. On the keyboard, signs go from the
// keys into Raw and the note, and Done sends a valid name to the Submitted subscription, which
// collects it. The onboarding tests read the name, the turn style and the page state back from the
// panel, and the turn angle from the rig itself. The rule for valid names is also checked alone,
// without a scene.
class NameKeyboardTest : public test::RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        eng::Scene::Load([this] {
            eng::GameObject& object = eng::GameObject::Create("Keyboard");
            // Only these seven signs get a key, so a test can press no others. Each key carries
            // its sign in lower case; the capitals the tests expect come from the keyboard's own
            // logic.
            for (char c : std::string("anlem1'")) {
                TouchButton& key = MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
                m_Keys[c] = &key;
                m_Board.push_back({&key, std::string(1, c)});
            }
            m_Shift = &MakeButton(object, "Shift", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Space = &MakeButton(object, "Space", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Back = &MakeButton(object, "Back", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Done = &MakeButton(object, "Done", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Note = &MakeLabel(object, "", eng::Vec3(0.0f), 0.02f, UiColors::Ink);
            NameKeyboard& keyboard = object.AddComponent<NameKeyboard>();
            keyboard.keys = m_Board;
            keyboard.shift = m_Shift;
            keyboard.space = m_Space;
            keyboard.backspace = m_Back;
            keyboard.done = m_Done;
            keyboard.note = m_Note;
            m_Keyboard = &keyboard;
        });
        // Collects the submitted names in order, so a test can tell that nothing was sent as well
        // as what was sent.
        m_Sub = m_Keyboard->Submitted.Subscribe([this](const std::string& name) { m_Submitted.push_back(name); });
    }

    // Presses the keys for the signs of `keys`: a letter or sign key, ' ' space, '^' shift, '<' back.
    void Press(const std::string& keys) {
        for (char c : keys) {
            // A sign without a key makes at() throw, so a mistyped test string fails loudly
            // instead of being skipped. No frame is stepped between presses.
            TouchButton* button = c == ' ' ? m_Space : c == '^' ? m_Shift : c == '<' ? m_Back : m_Keys.at(c);
            button->Press();
        }
    }

    NameKeyboard* m_Keyboard = nullptr;
    std::vector<NameKeyboard::Key> m_Board;
    std::map<char, TouchButton*> m_Keys;
    TouchButton *m_Shift = nullptr, *m_Space = nullptr, *m_Back = nullptr, *m_Done = nullptr;
    WorldText* m_Note = nullptr;
    std::vector<std::string> m_Submitted;
    // Declared after m_Submitted, so it is destroyed first and its callback cannot outlive the
    // vector it writes to.
    eng::Subscription m_Sub;
};

TEST_F(NameKeyboardTest, WordsStartWithCapitalsAndSpacesNeverLeadOrDouble) {
    struct Case {
        std::string keys, text;
    };
    // Space is pressed through Type as well: the button goes inactive at a word start, so its
    // press would do nothing either way.
    const Case cases[] = {
        {"anna  lee", "Anna Lee"}, {"anna ^lee", "Anna lee"}, {"^anna", "anna"}, {"anne<a", "Anna"}, {"m1'", "M1'"},
    };
    // Traced through: in "anna ^lee" the space arms a capital and shift takes it away again, which
    // leaves "lee" small. "^anna" does the same at the very start. In "anne<a" the back key turns
    // "Anne" into "Ann", and the next a follows in lower case because it is inside a word.
    for (const Case& c : cases) {
        m_Keyboard->Open("");
        // A space before any letter must be dropped; none of the expected texts begins with one.
        m_Keyboard->Type(' ');
        for (char k : c.keys) {
            if (k == ' ') {
                m_Keyboard->Type(' ');
            } else {
                Press(std::string(1, k));
            }
        }
        EXPECT_EQ(m_Keyboard->Raw(), c.text) << c.keys;
    }
}

TEST_F(NameKeyboardTest, OnlyAValidNameIsSubmittedAndTheNoteTellsHowLongItMayGrow) {
    m_Keyboard->Open("");
    EXPECT_EQ(m_Note->Text(), "At least 3 characters.");
    Press("an");
    EXPECT_FALSE(m_Done->Interactable());
    // Pressed although it is inactive: the press itself has to be ignored, not just the button's
    // look changed.
    m_Done->Press();
    EXPECT_TRUE(m_Submitted.empty());
    EXPECT_EQ(m_Note->Text(), "At least 3 characters.");
    Press("n");
    // 24 signs at most, less the three typed, leaves 21.
    EXPECT_EQ(m_Note->Text(), "21 more will fit.");
    ASSERT_TRUE(m_Done->Interactable());
    m_Done->Press();
    ASSERT_EQ(m_Submitted.size(), 1u);
    EXPECT_EQ(m_Submitted[0], "Ann");
    // A start text keeps only what may be typed, and no more than fits.
    m_Keyboard->Open("<b>Zed</b> of the North!!");
    // Only the angle brackets, the slash and the exclamation marks are dropped, so the letters of
    // the tags remain. The leading b stays small: a start text is not given capitals the way typed
    // letters are.
    EXPECT_EQ(m_Keyboard->Raw(), "bZedb of the North");
    m_Keyboard->Open(std::string(30, 'x'));
    EXPECT_EQ(m_Keyboard->Raw().size(), 24u);
    EXPECT_EQ(m_Note->Text(), "That is as long as a name can be.");
    EXPECT_FALSE(m_Keys.at('a')->Interactable());
    EXPECT_FALSE(m_Space->Interactable());
    // At the full length a further key press must change nothing, even when it arrives directly
    // through Press.
    Press("a");
    EXPECT_EQ(m_Keyboard->Raw().size(), 24u);
}

TEST(NameKeyboardRules, ValidNamesHaveThreeToTwentyFourAllowedSigns) {
    struct Case {
        const char* name;
        bool valid;
    };
    // The two alphabet strings have 24 and 25 letters, one on each side of the upper limit. The
    // last name is five bytes long, so it fails for its accented letter, which is two bytes in
    // UTF-8, and not for its length.
    const Case cases[] = {{"Ab", false},
                          {"Abe", true},
                          {"O'Neil-Smith_2", true},
                          {"Zed<b>", false},
                          {"Grim Wolf 42", true},
                          {"abcdefghijklmnopqrstuvwx", true},
                          {"abcdefghijklmnopqrstuvwxy", false},
                          {"Ren\xC3\xA9", false}};
    for (const Case& c : cases) EXPECT_EQ(NameKeyboard::Valid(c.name), c.valid) << c.name;
}

// Sets up the onboarding panel with its two pages as child objects, so the tests can tell from
// their active flags which one is shown. No account service is created here.
class OnboardingTest : public test::RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        eng::Scene::Load([this] {
            eng::GameObject& object = eng::GameObject::Create("Onboarding");
            m_NextAdjective = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_PrevAdjective = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_NextNoun = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Turn = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Retry = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Status = &MakeLabel(object, "", eng::Vec3(0.0f), 0.02f, UiColors::Ink);
            m_Welcome = &eng::GameObject::Create("Welcome", &object.GetTransform());
            m_Setup = &eng::GameObject::Create("Setup", &object.GetTransform());
            OnboardingPanel& panel = object.AddComponent<OnboardingPanel>();
            panel.nextAdjective = m_NextAdjective;
            panel.prevAdjective = m_PrevAdjective;
            panel.nextNoun = m_NextNoun;
            panel.turnButton = m_Turn;
            panel.retryButton = m_Retry;
            panel.status = m_Status;
            panel.welcomePage = m_Welcome;
            panel.setupPage = m_Setup;
            m_Panel = &panel;
        });
    }
    // Returns the angle of the first snap turn among the rig's locomotion parts. If there is none,
    // -1 comes back, which matches no expected angle, so the comparison fails instead of crashing.
    float RigTurn() {
        for (const auto& ref : Rig().locomotion) {
            if (auto* snap = dynamic_cast<eng::SnapTurn*>(ref.Get())) return snap->TurnAmount();
        }
        return -1.0f;
    }

    OnboardingPanel* m_Panel = nullptr;
    TouchButton *m_NextAdjective = nullptr, *m_PrevAdjective = nullptr, *m_NextNoun = nullptr, *m_Turn = nullptr,
                *m_Retry = nullptr;
    WorldText* m_Status = nullptr;
    eng::GameObject *m_Welcome = nullptr, *m_Setup = nullptr;
};

TEST_F(OnboardingTest, TheWordListsWrapRoundAndTheNumberStaysInItsRange) {
    // Walk the first word round to "Iron", then once more back.
    for (int guard = 0; guard < 16 && m_Panel->FighterName().rfind("Iron ", 0) != 0; ++guard) m_NextAdjective->Press();
    // Searching backwards from position 0 matches only at the very start of the name. The loop
    // above gives up after 16 presses, so a missing word ends here and not in an endless loop.
    ASSERT_EQ(m_Panel->FighterName().rfind("Iron ", 0), 0u);
    m_PrevAdjective->Press();
    // One step back from "Iron" gives "Storm", and below one step on from "Crow" gives "Fox":
    // these are the two places where the lists wrap.
    EXPECT_EQ(m_Panel->FighterName().rfind("Storm ", 0), 0u);
    for (int guard = 0; guard < 16 && m_Panel->FighterName().find(" Crow ") == std::string::npos; ++guard) {
        m_NextNoun->Press();
    }
    ASSERT_NE(m_Panel->FighterName().find(" Crow "), std::string::npos);
    m_NextNoun->Press();
    EXPECT_NE(m_Panel->FighterName().find(" Fox "), std::string::npos);
    for (int i = 0; i < 200; ++i) {
        m_Panel->Randomize();
        const std::string name = m_Panel->FighterName();
        // The number is whatever follows the last space: "Iron Fox 42" would give 42.
        const int number = std::stoi(name.substr(name.rfind(' ') + 1));
        ASSERT_GE(number, 10);
        ASSERT_LE(number, 99);
    }
}

TEST_F(OnboardingTest, TheTurnCyclesAndReachesTheRigAtOnce) {
    EXPECT_EQ(m_Panel->TurnStyle(), "snap45");
    // Starting from 45, three presses go through 30 and 90 and back to 45. The rig is read right
    // after each press with no frame between, which is what "at once" means here.
    const float expected[] = {30.0f, 90.0f, 45.0f};
    for (float angle : expected) {
        m_Turn->Press();
        EXPECT_FLOAT_EQ(RigTurn(), angle);
    }
    EXPECT_EQ(m_Panel->TurnStyle(), "snap45");
}

TEST_F(OnboardingTest, WithoutAnAccountServiceTheWelcomePageSaysSoAndOffersARetry) {
    Step(2);
    // Brings the page up to date by a direct call, so the checks do not depend on when the panel
    // would next refresh itself.
    m_Panel->Refresh();
    EXPECT_TRUE(m_Welcome->ActiveSelf());
    EXPECT_FALSE(m_Setup->ActiveSelf());
    EXPECT_TRUE(m_Retry->Object().ActiveSelf());
    EXPECT_EQ(m_Status->Text(), "No account service\nJoining a room needs the account server.");
}

}  // namespace
}  // namespace qm
