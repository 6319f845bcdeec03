#pragma once
// The player's account as the client sees it. It signs the device in with a credential kept in
// the stored settings, holds the profile and the shop's catalog, sends the player's profile, shop
// and loadout changes, fetches join tickets before a room is joined and applies the coins a room
// awards. One status text (Message) and one event (Changed) tell the boards what happened.
// A scene singleton; a dedicated server switches it off and never signs in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/scene/Ref.h"

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Routine.h"
#include "game/accounts/AccountRecords.h"
#include "game/accounts/BackendClient.h"
#include "game/config/NetConfig.h"

namespace qm {

struct DeviceCredential {
    std::string deviceId;  // 32 lower-case hexadecimal digits
    std::string secret;    // 64 lower-case hexadecimal digits
};

struct TicketResult {
    std::string ticket;  // set on success
    std::string error;   // set otherwise
    bool Ok() const { return !ticket.empty(); }
};

class AccountService : public eng::Component {
public:
    enum class State : int32_t { Idle = 0, SigningIn = 1, NeedsOnboarding = 2, Ready = 3, Offline = 4 };

    static constexpr std::string_view k_PrefsPrefix = "quillmarch.device.";
    static constexpr int32_t k_StartingKillReward = 20;  // coins per kill until the catalog says otherwise
    static constexpr size_t k_MinSecretLength = 32;      // characters; a shorter stored secret is replaced

    static AccountService* Instance() { return s_Instance.Get(); }

    State Current() const { return m_Current; }
    const std::optional<ProfileDto>& Profile() const { return m_Profile; }
    const std::vector<CatalogItemDto>& Catalog() const { return m_Catalog; }
    int32_t KillReward() const { return m_KillReward; }
    const std::string& Message() const { return m_Message; }
    bool Busy() const { return m_Busy; }
    eng::Event<>& Changed() { return m_Changed; }
    const BackendClient& Client() const { return m_Client; }

    bool SignedIn() const;
    bool CanJoinRooms() const;
    bool Banned() const;
    // What a banned player is told; empty when not banned. The end of a ban is in local time.
    std::string BanNotice() const;

    void SignIn();
    void Refresh();
    void CompleteOnboarding(std::string displayName, std::string turnStyle, std::string body);
    void Rename(std::string displayName);
    void SetBody(std::string body);
    void Buy(std::string weaponId);
    void Equip(std::string primary, std::string secondary);
    void RequestTicket(std::function<void(const TicketResult&)> done);
    // A room's coin award for a kill: the new balance and one more kill.
    void ApplyAward(int32_t amount, int32_t balance);

    bool Owns(std::string_view weaponId) const;
    // The shop's price in coins; -1 for a weapon it does not list.
    int32_t PriceOf(std::string_view weaponId) const;
    // Sets the status text (unless none is given; an empty text clears it) and raises Changed.
    void Notify(std::optional<std::string> message);
    // Takes a profile as the account's. Does not raise Changed: callers do, through Notify.
    void SetProfile(ProfileDto profile);

    // The snap-turn angle (degrees) a profile asks for: the stored "qm.turn" setting when there
    // is one, else the angle after "snap" in the profile's turn style, else none.
    static std::optional<float> TurnAngleFor(const ProfileDto& profile);

    // The stored-settings key of this device's credential, by "-profile".
    static std::string Key();
    // The stored credential, or a new one, stored and saved at once; none when the system has no
    // secure random source to make one.
    static std::optional<DeviceCredential> LoadOrCreateCredential();
    static std::string PlatformName();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    using After = std::function<void(bool)>;

    void StartCall(std::string method, std::string path, std::optional<std::string> json, After after = {});
    eng::Routine SignInRoutine();
    eng::Routine CatalogRoutine();
    eng::Routine CallRoutine(std::string method, std::string path, std::optional<std::string> json, After after);
    eng::Routine TicketRoutine(std::function<void(const TicketResult&)> done);

    static inline eng::Ref<AccountService> s_Instance{};

    State m_Current = State::Idle;
    std::optional<ProfileDto> m_Profile;
    std::vector<CatalogItemDto> m_Catalog;
    int32_t m_KillReward = k_StartingKillReward;
    std::string m_Message;
    bool m_Busy = false;
    eng::Event<> m_Changed;
    BackendClient m_Client{"", ""};
    NetConfig m_Net;
};

}  // namespace qm
