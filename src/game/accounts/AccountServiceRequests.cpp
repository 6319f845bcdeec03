// The account service's conversations with the service: sign-in and catalog, the profile, shop
// and loadout requests, and join tickets. Each is a routine on the component, so it ends with it.

#include "game/accounts/AccountService.h"

namespace qm {

// A call made while a sign-in is still waiting for its answer is dropped. A busy flag raised by
// another request does not stop one, because both the flag and the SigningIn state must be set.
void AccountService::SignIn() {
    if (m_Busy && m_Current == State::SigningIn) return;
    StartRoutine(SignInRoutine());
}

// Runs in a fixed order: credential, token, profile, state, then the catalog. Each failing exit
// clears m_Busy and sets Offline before it calls Notify, so code reacting to the message already
// finds the settled state.
eng::Routine AccountService::SignInRoutine() {
    m_Busy = true;
    m_Current = State::SigningIn;
    Notify("Signing in...");

    const std::optional<DeviceCredential> credential = LoadOrCreateCredential();
    if (!credential) {
        m_Busy = false;
        m_Current = State::Offline;
        Notify("Sign-in failed: no secure random source for a device credential");
        co_return;
    }
    AuthRequest request;
    request.deviceId = credential->deviceId;
    request.secret = credential->secret;
    request.platform = PlatformName();
    request.clientVersion = std::string(m_Net.Protocol());
    // Into keeps a reference to this local, which works because the local lives in the routine's
    // frame and survives the wait.
    BackendResponse response;
    co_await m_Client.Send("POST", "/v1/auth/device", RecordToJson(request), BackendClient::Into(response));

    if (!response.Ok()) {
        m_Busy = false;
        m_Current = State::Offline;
        if (response.Unreachable()) {
            Notify("Account server unreachable (" + m_Client.BaseUrl() + "): " + response.error);
        } else {
            Notify("Sign-in failed: " + response.error);
        }
        co_return;
    }
    std::optional<AuthResponse> answer = BackendClient::Parse<AuthResponse>(response.body);
    // A success status is not enough: without a token later calls could not authenticate, and the
    // lines below dereference the profile unchecked.
    if (!answer || answer->token.empty() || !answer->profile) {
        m_Busy = false;
        m_Current = State::Offline;
        Notify("Sign-in failed: bad response");
        co_return;
    }
    // The token must be stored before CatalogRoutine runs, since Send copies it into the request
    // at the moment of the call.
    m_Client.SetToken(std::move(answer->token));
    // Both values are copied out here because the next statement moves the profile away.
    const bool onboarded = answer->profile->onboarded;
    const std::string name = answer->profile->displayName;
    SetProfile(std::move(*answer->profile));
    m_Current = onboarded ? State::Ready : State::NeedsOnboarding;
    Notify(onboarded ? "Welcome back, " + name : std::string("Welcome! Set up your fighter."));
    // The player is already signed in at this point, so a failed catalog request changes neither
    // the state nor the message. m_Busy stays set until the wait is over.
    co_await CatalogRoutine();
    m_Busy = false;
    m_Changed.Raise();
}

// Any failure returns quietly and keeps the previous catalog and kill reward; the two are replaced
// together, only after the body has been parsed.
eng::Routine AccountService::CatalogRoutine() {
    BackendResponse response;
    co_await m_Client.Send("GET", "/v1/catalog", std::nullopt, BackendClient::Into(response));
    if (!response.Ok()) co_return;
    std::optional<CatalogResponse> catalog = BackendClient::Parse<CatalogResponse>(response.body);
    if (!catalog) co_return;
    m_Catalog = std::move(catalog->weapons);
    m_KillReward = catalog->killReward;
}

// The strings are taken by value and moved into the routine, which is still running after the
// caller's own arguments are gone.
void AccountService::StartCall(std::string method, std::string path, std::optional<std::string> json, After after) {
    StartRoutine(CallRoutine(std::move(method), std::move(path), std::move(json), std::move(after)));
}

// The shared path of the calls that answer with a profile. On success the new profile is stored
// first, then `after` runs, then Notify, so the message goes out when both changes are in place.
// The two early exits, no token and a 401, return without calling `after`.
eng::Routine AccountService::CallRoutine(std::string method, std::string path, std::optional<std::string> json,
                                         After after) {
    if (m_Client.Token().empty()) {
        Notify("Not signed in");
        co_return;
    }
    m_Busy = true;
    m_Changed.Raise();
    BackendResponse response;
    co_await m_Client.Send(method, path, std::move(json), BackendClient::Into(response));
    m_Busy = false;

    // The refused request is not repeated after the new sign-in; whoever wanted it has to ask
    // again. m_Busy is already cleared here, so SignIn is not turned away.
    if (response.Status401()) {
        Notify("Session expired, signing in again...");
        SignIn();
        co_return;
    }
    std::optional<ProfileResponse> answer;
    if (response.Ok()) {
        answer = BackendClient::Parse<ProfileResponse>(response.body);
        if (answer && answer->profile) SetProfile(std::move(*answer->profile));
    }
    // `after` learns the HTTP outcome only: a 200 whose body cannot be parsed still passes true,
    // leaves the profile as it was and ends in an empty message.
    if (after) after(response.Ok());
    if (!response.Ok()) {
        Notify(response.Unreachable() ? "Account server unreachable: " + response.error : response.error);
    } else {
        Notify(answer ? answer->message : std::string());
    }
}

void AccountService::Refresh() { StartCall("GET", "/v1/profile", std::nullopt); }

void AccountService::CompleteOnboarding(std::string displayName, std::string turnStyle, std::string body) {
    OnboardRequest request{std::move(displayName), std::move(turnStyle), std::move(body)};
    // A refused onboarding leaves m_Current unchanged, so the player can submit again.
    StartCall("POST", "/v1/profile/onboard", RecordToJson(request), [this](bool ok) {
        if (ok) m_Current = State::Ready;
    });
}

// Renaming posts to the onboarding path, whose record also carries turn style and body, so the
// current values are sent along with the new name. With no profile there is nothing to fill them
// from, and the call does nothing.
void AccountService::Rename(std::string displayName) {
    if (!m_Profile) return;
    OnboardRequest request{std::move(displayName), m_Profile->turnStyle, m_Profile->body};
    StartCall("POST", "/v1/profile/onboard", RecordToJson(request));
}

void AccountService::SetBody(std::string body) {
    StartCall("POST", "/v1/profile/body", RecordToJson(BodyRequest{std::move(body)}));
}

void AccountService::Buy(std::string weaponId) {
    StartCall("POST", "/v1/shop/buy", RecordToJson(BuyRequest{std::move(weaponId)}));
}

void AccountService::Equip(std::string primary, std::string secondary) {
    StartCall("POST", "/v1/loadout", RecordToJson(LoadoutRequest{std::move(primary), std::move(secondary)}));
}

void AccountService::RequestTicket(std::function<void(const TicketResult&)> done) {
    StartRoutine(TicketRoutine(std::move(done)));
}

// Reports through `done` alone and leaves m_Busy and the notices untouched. Each path that runs to
// its end calls `done` once, with either a ticket or an error filled in.
eng::Routine AccountService::TicketRoutine(std::function<void(const TicketResult&)> done) {
    TicketResult result;
    if (!SignedIn()) {
        result.error = "not signed in";
        if (done) done(result);
        co_return;
    }
    BackendResponse response;
    co_await m_Client.Send("POST", "/v1/match/ticket", std::string("{}"), BackendClient::Into(response));
    std::optional<TicketResponse> answer;
    if (response.Ok()) answer = BackendClient::Parse<TicketResponse>(response.body);
    if (answer && !answer->ticket.empty()) {
        result.ticket = std::move(answer->ticket);
    } else {
        // A success status with an unreadable body or an empty ticket carries no error text of its
        // own, hence the fallback.
        result.error = response.error.empty() ? std::string("no ticket") : response.error;
    }
    if (done) done(result);
}

}  // namespace qm
