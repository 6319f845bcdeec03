/*
 * Shows who is signed in, reading the account service again on a timer so that a changed coin
 * count or state appears without an event.
 */
#include "game/ui/MenuHeader.h"

#include <fmt/format.h>

#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {

void MenuHeader::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

void MenuHeader::Refresh() {
    WorldText* line = text.Get();
    if (!line) return;
    const AccountService* accounts = AccountService::Instance();
    // A profile wins over the state, so the name stays up as long as there is one, even offline.
    // No service at all reads as signing in.
    if (accounts && accounts->Profile()) {
        line->SetText(fmt::format("{}  ·  {} coins", accounts->Profile()->displayName, accounts->Profile()->coins),
                      UiColors::Ink);
    } else if (accounts && accounts->Current() == AccountService::State::Offline) {
        line->SetText("offline", UiColors::Rubric);
    } else {
        line->SetText("signing in…", UiColors::InkSoft);
    }
}

}  // namespace qm
