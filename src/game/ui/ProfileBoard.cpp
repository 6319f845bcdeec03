/*
 * Draws the signed-in fighter's profile and turns button presses into requests to AccountService.
 * The board stores no copy of the profile: Refresh reads it from the service at intervals, so a
 * new name or body appears once the service has it. Typing swaps the figures for the keyboard, and
 * the rename button, Submitted and Cancelled drive that swap. Handlers look the service and
 * profile up again on each press, as either may be gone since the last redraw.
 */
#include "game/ui/ProfileBoard.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/player/CharacterPreview.h"
#include "game/ui/NameKeyboard.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr std::string_view k_NoNumber = "–";  // an en dash

// Any other text, an empty one included, counts as male.
bool IsFemale(const ProfileDto& profile) { return profile.body == "female"; }

}  // namespace

std::string ProfileBoard::Short(std::string_view id) {
    if (id.empty()) return "-";
    // substr stops at the end of the text, so an id shorter than k_ShortId is shown whole;
    // "0123456789ab" becomes "01234567".
    return std::string(id.substr(0, k_ShortId));
}

void ProfileBoard::Typing(bool on) {
    // The figures must be in the opposite state to the keyboard, so finding them equal to `on` is
    // the case that needs a change. OnEnable calls this with false, so a board shown again never
    // starts in the middle of typing.
    if (eng::GameObject* figures = record.Get(); figures && figures->ActiveSelf() == on) figures->SetActive(!on);
    if (NameKeyboard* keys = keyboard.Get(); keys && keys->Object().ActiveSelf() != on) keys->Object().SetActive(on);
}

void ProfileBoard::OnCreate() {
    // Without a keyboard the rename button gets no handler, as there would be nothing to type on.
    if (NameKeyboard* keys = keyboard.Get()) {
        if (TouchButton* b = renameButton.Get()) {
            m_Wiring.push_back(b->Pressed.Subscribe([this] {
                const AccountService* accounts = AccountService::Instance();
                if (!accounts || !accounts->Profile()) return;
                Typing(true);
                if (NameKeyboard* k = keyboard.Get()) k->Open(accounts->Profile()->displayName);
            }));
        }
        m_Wiring.push_back(keys->Submitted.Subscribe([this](const std::string& name) {
            AccountService* accounts = AccountService::Instance();
            // Submitting the unchanged name sends no request, but the keyboard closes either way.
            if (accounts && accounts->Profile() && name != accounts->Profile()->displayName) accounts->Rename(name);
            Typing(false);
        }));
        m_Wiring.push_back(keys->Cancelled.Subscribe([this] { Typing(false); }));
    }
    if (TouchButton* b = refreshButton.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([] {
            // This asks the service for fresh data; the board's own Refresh only redraws what the
            // service already holds.
            if (AccountService* accounts = AccountService::Instance()) accounts->Refresh();
        }));
    }
    if (TouchButton* b = bodyButton.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([this] {
            AccountService* accounts = AccountService::Instance();
            if (!accounts || !accounts->Profile()) return;
            // The new body is worked out from the profile, not from the figure, so a second press
            // before the answer asks for the same body again.
            const bool female = !IsFemale(*accounts->Profile());
            accounts->SetBody(female ? "female" : "male");
            // The figure changes at once; the profile follows when the answer comes.
            if (CharacterPreview* figure = preview.Get()) figure->Show(female ? BodyType::Female : BodyType::Male);
        }));
    }
}

void ProfileBoard::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

void ProfileBoard::Refresh() {
    const AccountService* accounts = AccountService::Instance();
    // Null stands for both no service and no profile, so the code below needs one test. The
    // pointer leads into the service's own data and is not kept after this call.
    const ProfileDto* profile = accounts && accounts->Profile() ? &*accounts->Profile() : nullptr;
    const std::string serviceMessage = accounts ? accounts->Message() : std::string();
    const bool busy = accounts && accounts->Busy();
    if (WorldText* line = title.Get()) {
        if (profile) {
            line->SetText(profile->displayName, UiColors::Ink);
        } else {
            line->SetText("Not signed in", UiColors::InkSoft);
        }
    }
    if (WorldText* line = details.Get()) {
        if (!profile) {
            line->SetText(serviceMessage, UiColors::Ink);
        } else {
            std::string text;
            // This tests the coins label, not the amount. A board without that label gets the
            // figures as text here instead, such as "120 coins" above "7 kills  ·  3 deaths".
            if (!coins) {
                text =
                    fmt::format("{} coins\n{} kills  ·  {} deaths\n", profile->coins, profile->kills, profile->deaths);
            }
            line->SetText(text + "Account " + Short(profile->accountId) + ", online\n", UiColors::Ink);
        }
    }
    // The dash tells a missing profile apart from a real zero; the 0 passed in that case is never
    // shown.
    const auto number = [profile](eng::Ref<WorldText>& label, int32_t value) {
        if (WorldText* line = label.Get())
            line->SetText(profile ? std::to_string(value) : std::string(k_NoNumber), UiColors::Ink);
    };
    number(coins, profile ? profile->coins : 0);
    number(kills, profile ? profile->kills : 0);
    number(deaths, profile ? profile->deaths : 0);
    if (WorldText* line = message.Get()) line->SetText(serviceMessage, UiColors::InkSoft);
    if (TouchButton* b = refreshButton.Get()) {
        b->SetInteractable(accounts && accounts->SignedIn() && !busy);
        b->SetLabel("Refresh");
    }
    if (TouchButton* b = renameButton.Get()) {
        b->SetInteractable(profile && !busy);
        b->SetLabel("Change name");
    }
    if (TouchButton* b = bodyButton.Get()) {
        b->SetInteractable(profile && !busy);
        b->SetLabel(profile && IsFemale(*profile) ? "Female" : "Male");
    }
    // Without a profile the figure keeps the body it last showed.
    if (CharacterPreview* figure = preview.Get(); figure && profile) {
        figure->Show(IsFemale(*profile) ? BodyType::Female : BodyType::Male);
    }
}

}  // namespace qm
