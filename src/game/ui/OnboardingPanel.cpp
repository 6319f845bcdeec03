/*
 * Shows the welcome page, the setup page or the name keyboard, as the account state and the
 * player's progress call for, and hands the finished choices to AccountService. OnCreate draws a
 * first name and subscribes the button and keyboard handlers, which mostly just change members.
 * OnFrame calls Refresh at intervals, and Refresh writes those members and the service's state
 * into the texts and buttons. The state is read anew each time and not stored, so the pages follow
 * the service by themselves.
 */
#include "game/ui/OnboardingPanel.h"

#include <fmt/format.h>

#include <cmath>
#include <random>

#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/player/CharacterPreview.h"
#include "game/player/LocalPlayerRig.h"
#include "game/ui/NameKeyboard.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

using State = AccountService::State;

// Seeded once, on the first call, and then shared by every draw.
eng::Random& Dice() {
    static eng::Random s_Dice{std::random_device{}()};
    return s_Dice;
}

void SetActive(eng::GameObject* object, bool on) {
    if (object && object->ActiveSelf() != on) object->SetActive(on);
}

}  // namespace

// Both lists need k_WordCount real entries: a shorter one would still compile and leave empty
// words at its end. The longest drawn name, such as "Crimson Badger 99", has 17 characters, within
// NameKeyboard::MaxLength.
const std::array<std::string_view, OnboardingPanel::k_WordCount> OnboardingPanel::Adjectives{
    "Iron",  "Grim",    "Swift", "Red",   "Silent", "Bold",   "Ashen",  "Wild",
    "Stone", "Crimson", "Lucky", "Rusty", "Brave",  "Hollow", "Golden", "Storm"};
const std::array<std::string_view, OnboardingPanel::k_WordCount> OnboardingPanel::Nouns{
    "Fox",  "Wolf",  "Blade",  "Raven",  "Bear", "Hawk", "Viper", "Boar",
    "Stag", "Hound", "Falcon", "Badger", "Ox",   "Lynx", "Pike",  "Crow"};
const std::array<float, 3> OnboardingPanel::s_Turns{45.0f, 30.0f, 90.0f};

// A typed name wins over the drawn words until Randomize clears it.
std::string OnboardingPanel::FighterName() const {
    if (m_Own && !m_Own->empty()) return *m_Own;
    return fmt::format("{} {} {}", Adjectives[static_cast<size_t>(m_Adj)], Nouns[static_cast<size_t>(m_Noun)], m_Num);
}

std::string OnboardingPanel::TurnStyle() const {
    return fmt::format("snap{}", static_cast<int>(std::lround(TurnAngle())));
}

std::string OnboardingPanel::BodyChoice() const { return m_Body == 1 ? "female" : "male"; }

void OnboardingPanel::Randomize() {
    m_Own.reset();
    // The upper bounds are given as one past the last wanted value: 16 for indices that end at 15,
    // 100 for numbers that end at 99.
    m_Adj = Dice().RangeInt(0, k_WordCount);
    m_Noun = Dice().RangeInt(0, k_WordCount);
    m_Num = Dice().RangeInt(k_MinNumber, k_MaxNumber + 1);
}

// A button that is not set is skipped, so a board may leave some out. The subscription is kept in
// m_Wiring.
void OnboardingPanel::Wire(eng::Ref<TouchButton>& button, std::function<void()> handler) {
    if (TouchButton* b = button.Get()) m_Wiring.push_back(b->Pressed.Subscribe(std::move(handler)));
}

void OnboardingPanel::OnCreate() {
    Randomize();
    Wire(continueButton, [this] { m_OnSetup = true; });
    Wire(retryButton, [] {
        if (AccountService* accounts = AccountService::Instance()) accounts->SignIn();
    });
    // Adding k_WordCount - 1 steps back without going below zero: from 0 it gives 15 % 16 = 15. A
    // plain 0 - 1 would stay -1 under % and index outside the list.
    Wire(prevAdjective, [this] { m_Adj = (m_Adj + k_WordCount - 1) % k_WordCount; });
    Wire(nextAdjective, [this] { m_Adj = (m_Adj + 1) % k_WordCount; });
    Wire(prevNoun, [this] { m_Noun = (m_Noun + k_WordCount - 1) % k_WordCount; });
    Wire(nextNoun, [this] { m_Noun = (m_Noun + 1) % k_WordCount; });
    Wire(randomName, [this] { Randomize(); });
    // typeName is wired only when there is a keyboard. Otherwise m_Typing would hide the setup
    // page with nothing to take its place.
    if (NameKeyboard* keys = keyboard.Get()) {
        Wire(typeName, [this] {
            m_Typing = true;
            // The keyboard gets its starting text before UpdatePages turns its object on. It
            // starts from the last typed name, or empty if the name was drawn.
            if (NameKeyboard* k = keyboard.Get()) k->Open(m_Own.value_or(std::string()));
            UpdatePages();
        });
        m_Wiring.push_back(keys->Submitted.Subscribe([this](const std::string& name) {
            m_Own = name;
            m_Typing = false;
            UpdatePages();
        }));
        // Cancelling leaves m_Own alone, so the name from before the typing stays.
        m_Wiring.push_back(keys->Cancelled.Subscribe([this] {
            m_Typing = false;
            UpdatePages();
        }));
    }
    Wire(turnButton, [this] {
        // Cycles 45, 30, 90 and back to 45 degrees. The rig gets the new angle at once, before any
        // account exists.
        m_Turn = (m_Turn + 1) % static_cast<int>(s_Turns.size());
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) rig->SetTurnAngle(TurnAngle());
    });
    Wire(bodyButton, [this] {
        // Flips between 0 and 1. The cast below relies on BodyType numbering its values as m_Body
        // does.
        m_Body = 1 - m_Body;
        if (CharacterPreview* figure = preview.Get()) figure->Show(static_cast<BodyType>(m_Body));
    });
    // No page is closed here. The setup page goes when the service leaves NeedsOnboarding.
    Wire(createButton, [this] {
        if (AccountService* accounts = AccountService::Instance()) {
            accounts->CompleteOnboarding(FighterName(), TurnStyle(), BodyChoice());
        }
    });
}

void OnboardingPanel::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

// Called by the keyboard handlers as well as by Refresh, so the page changes without waiting for
// the next interval.
void OnboardingPanel::UpdatePages() {
    const AccountService* accounts = AccountService::Instance();
    const State state = accounts ? accounts->Current() : State::Offline;
    // If the service goes offline during setup, the welcome page returns but m_OnSetup stays true,
    // so setup resumes once the state is NeedsOnboarding again. In the remaining states, with
    // m_OnSetup true, neither page shows.
    const bool welcome = !m_OnSetup || state == State::Offline || state == State::SigningIn;
    const bool settingUp = m_OnSetup && state == State::NeedsOnboarding;
    SetActive(welcomePage.Get(), welcome);
    SetActive(setupPage.Get(), settingUp && !m_Typing);
    if (NameKeyboard* keys = keyboard.Get()) SetActive(&keys->Object(), settingUp && m_Typing);
}

void OnboardingPanel::Refresh() {
    UpdatePages();
    const AccountService* accounts = AccountService::Instance();
    const State state = accounts ? accounts->Current() : State::Offline;
    if (WorldText* line = status.Get()) {
        switch (state) {
            // A missing service counts as Offline too, hence the check on accounts before its
            // message is read.
            case State::Offline:
                line->SetText((accounts ? accounts->Message() : std::string("No account service")) +
                                  "\nJoining a room needs the account server.",
                              UiColors::Rubric);
                break;
            case State::NeedsOnboarding:
                line->SetText(m_OnSetup ? "" : "Connected. Your account is ready to set up.", UiColors::Ink);
                break;
            case State::SigningIn:
                line->SetText("Connecting to the account server…", UiColors::Ink);
                break;
            default:
                line->SetText(accounts ? accounts->Message() : std::string(), UiColors::Ink);
                break;
        }
    }
    if (TouchButton* b = continueButton.Get()) {
        b->SetInteractable(state == State::NeedsOnboarding);
        b->SetLabel("Set up fighter");
    }
    if (TouchButton* b = retryButton.Get()) {
        SetActive(&b->Object(), state == State::Offline);
        b->SetLabel("Try again");
    }
    if (WorldText* line = nameText.Get()) line->SetText(FighterName(), UiColors::Ink);
    if (WorldText* line = turnText.Get()) {
        line->SetText(fmt::format("Snap turn, {:.0f}° at a time, on the right stick", TurnAngle()), UiColors::Ink);
    }
    if (TouchButton* b = turnButton.Get()) b->SetLabel("Change");
    if (TouchButton* b = createButton.Get()) {
        // While a request is running the button is disabled, which keeps a second press from
        // sending the choices again.
        const bool busy = accounts && accounts->Busy();
        b->SetInteractable(accounts && state == State::NeedsOnboarding && !busy);
        b->SetLabel(busy ? "Creating…" : "Create account");
    }
    if (TouchButton* b = bodyButton.Get()) b->SetLabel("Change");
    if (WorldText* line = bodyText.Get()) line->SetText(m_Body == 1 ? "Female" : "Male", UiColors::Ink);
    if (TouchButton* b = randomName.Get()) b->SetLabel("Pick one for me");
    if (TouchButton* b = typeName.Get()) b->SetLabel("Type my own");
    for (eng::Ref<TouchButton>* arrow : {&prevAdjective, &prevNoun}) {
        if (TouchButton* b = arrow->Get()) b->SetLabel("<");
    }
    for (eng::Ref<TouchButton>* arrow : {&nextAdjective, &nextNoun}) {
        if (TouchButton* b = arrow->Get()) b->SetLabel(">");
    }
}

}  // namespace qm
