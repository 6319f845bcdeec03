/*
 * Holds the client's copy of the account in m_Profile and answers questions about bans, ownership
 * and prices from memory. OnCreate publishes the instance and builds the backend client, which
 * must exist before OnStart signs in; on a dedicated server OnStart disables the component
 * instead. SetProfile replaces the copy and ApplyAward updates it in place. ApplyAward announces
 * its change through Notify, while whoever calls SetProfile has to do so itself.
 */
#include "game/accounts/AccountService.h"

#include <fmt/format.h>
#include <time.h>

#include <array>
#include <charconv>
#include <cmath>

#include "engine/system/ProcessState.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/BackendEndpoint.h"
#include "game/config/GameConfig.h"
#include "game/player/LocalPlayerRig.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr std::string_view k_TurnSetting = "qm.turn";  // degrees, written by the settings board
constexpr std::string_view k_SnapStyle = "snap";
constexpr std::array<std::string_view, 12> k_Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "5 Mar, 14:07" in local time; none for a moment the system cannot place.
std::optional<std::string> LocalDayAndTime(int64_t unixSeconds) {
    const auto seconds = static_cast<time_t>(unixSeconds);
    // Where time_t is narrower than 64 bits the cast can change the value; comparing it back
    // catches that before a wrong date is shown.
    if (static_cast<int64_t>(seconds) != unixSeconds) return std::nullopt;
    tm local{};
    // The month counts from 0 and indexes k_Months directly, so March is 2; the range check guards
    // that lookup.
    if (!localtime_r(&seconds, &local) || local.tm_mon < 0 || local.tm_mon >= 12) return std::nullopt;
    return fmt::format("{} {}, {:02}:{:02}", local.tm_mday, k_Months[static_cast<size_t>(local.tm_mon)], local.tm_hour,
                       local.tm_min);
}

}  // namespace

void AccountService::OnCreate() {
    // The static initialiser runs once per process, so creating the service again does not
    // register a second reset.
    static const bool s_ResetRegistered = [] {
        // A test's scene goes without its callbacks, so the published service is forgotten too.
        eng::RegisterProcessReset([] { s_Instance = nullptr; });
        return true;
    }();
    (void)s_ResetRegistered;
    s_Instance = this;
    m_Net = GameConfig::Instance().net;
    const BackendEndpoint endpoint = ClientBackendEndpoint(m_Net);
    m_Client = BackendClient(endpoint.baseUrl, endpoint.pin);
}

void AccountService::OnStart() {
    if (DedicatedServer::Active()) {
        SetEnabled(false);
        return;
    }
    SignIn();
}

void AccountService::OnDestroy() {
    // Clears the pointer only if it is still this service, so a newer one that has already
    // published itself stays reachable.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

// A profile alone is not enough: one still held while the state is SigningIn or Offline does not
// count as signed in.
bool AccountService::SignedIn() const {
    return m_Profile && (m_Current == State::NeedsOnboarding || m_Current == State::Ready);
}

bool AccountService::CanJoinRooms() const { return m_Current == State::Ready && !Banned(); }

bool AccountService::Banned() const { return m_Profile && m_Profile->banned; }

std::string AccountService::BanNotice() const {
    if (!Banned()) return {};
    const ProfileDto& p = *m_Profile;
    // Carries its own colon so that both sentences below can append it as it is. With the reason
    // "cheating" and no end, the text reads "This account is banned from rooms: cheating."
    const std::string reason = p.banReason.empty() ? std::string() : ": " + p.banReason;
    // A permanent ban ignores any end time. An end that is 0, negative or impossible to place
    // falls through to the sentence without a date.
    if (!p.banPermanent && p.banUntil > 0) {
        if (const std::optional<std::string> until = LocalDayAndTime(p.banUntil)) {
            return fmt::format("This account is banned from rooms until {}{}.", *until, reason);
        }
    }
    return "This account is banned from rooms" + reason + ".";
}

void AccountService::ApplyAward(int32_t amount, int32_t balance) {
    if (!m_Profile) return;
    // The balance is the new total and replaces the old one, so coins cannot drift from the room's
    // figure; amount serves only the message.
    m_Profile->coins = balance;
    m_Profile->kills += 1;
    Notify(fmt::format("+{} coins", amount));
}

bool AccountService::Owns(std::string_view weaponId) const {
    if (!m_Profile) return false;
    for (const std::string& owned : m_Profile->owned) {
        if (owned == weaponId) return true;
    }
    return false;
}

int32_t AccountService::PriceOf(std::string_view weaponId) const {
    for (const CatalogItemDto& item : m_Catalog) {
        if (item.id == weaponId) return item.price;
    }
    // Kept apart from 0, which is a valid price. This is also the answer for every weapon while
    // the catalog is empty.
    return -1;
}

void AccountService::Notify(std::optional<std::string> message) {
    // The text is stored before the event is raised, so listeners that read Message see the new
    // one.
    if (message) m_Message = std::move(*message);
    m_Changed.Raise();
}

void AccountService::SetProfile(ProfileDto profile) {
    // A missing owned list already reads as an empty one.
    m_Profile = std::move(profile);
    // The account carries the player's turn from one device to the next; a choice made on this
    // device's settings board wins.
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    // Without a rig the profile is still stored; only the turn angle is not applied.
    if (!rig) return;
    if (const std::optional<float> angle = TurnAngleFor(*m_Profile)) rig->SetTurnAngle(*angle);
}

// Stored settings come first, but a stored value that is not finite is passed over for the
// profile's style. There "snap45" gives 45, while "snap" alone, "snap45x" or a style with another
// beginning gives none, and SetProfile then leaves the rig's angle unchanged.
std::optional<float> AccountService::TurnAngleFor(const ProfileDto& profile) {
    const eng::SettingsStore& settings = eng::StoredSettings();
    if (settings.Has(k_TurnSetting)) {
        const float stored = settings.GetFloat(k_TurnSetting, NAN);
        if (std::isfinite(stored)) return stored;
    }
    const std::string_view style = profile.turnStyle;
    if (style.substr(0, k_SnapStyle.size()) != k_SnapStyle) return std::nullopt;
    const std::string_view rest = style.substr(k_SnapStyle.size());
    if (rest.empty()) return std::nullopt;
    float angle = 0.0f;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), angle);
    // "snapnan" would read as a number too, and a NaN turn would spin the rig into nowhere.
    if (error != std::errc() || end != rest.data() + rest.size() || !std::isfinite(angle)) return std::nullopt;
    return angle;
}

}  // namespace qm
