#pragma once
// The accounts on disk: devices, sign-in tokens, profiles, owned items, rewarded kills and the
// moderation records. One connection, used by one request at a time. Secrets and tokens are kept
// only as digests, so a copy of the file signs nobody in.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"

namespace qm::accounts {

struct Profile {
    std::string accountId;
    std::string displayName;
    int32_t coins = 0;
    std::vector<std::string> owned;
    std::string primary;
    std::string secondary;
    bool onboarded = false;
    std::string turnStyle = "snap";
    std::string body = "male";
    int32_t kills = 0;
    int32_t deaths = 0;
    bool beta = false;
    bool banned = false;
    std::string banReason;
    int64_t banUntil = 0;
    bool banPermanent = false;

    bool Owns(std::string_view item) const;
};

enum class SignInOutcome { SignedIn, WrongSecret, Failed };

struct SignInResult {
    SignInOutcome outcome = SignInOutcome::Failed;
    std::string token;  // handed to the device once; stored only as its digest
    Profile profile;
};

enum class BuyOutcome { Bought, UnknownItem, AlreadyOwned, NotEnoughCoins, Failed };

struct BuyResult {
    BuyOutcome outcome = BuyOutcome::Failed;
    int32_t price = 0;
    int32_t coins = 0;  // the balance after the attempt
};

struct KillRecord {
    std::string killId;
    std::string killer;
    std::string victim;
    int32_t shard = 0;
    std::string weapon;
    std::string wound;
};

struct KillResult {
    bool stored = true;  // false when the store failed
    bool granted = false;
    int32_t coins = 0;
    int32_t amount = 0;
    std::string reason;
};

struct ViolationRecord {
    std::string account;
    int32_t shard = 0;
    std::string kind;
    std::string detail;
    int32_t points = 0;
    bool kicked = false;
};

struct ViolationResult {
    bool stored = false;
    bool knownAccount = false;
    int32_t points24h = 0;
    bool banned = false;
    int64_t banUntil = 0;
};

class AccountStore {
public:
    explicit AccountStore(const std::filesystem::path& file);

    bool Open() const { return m_Open; }
    const std::string& Error() const { return m_Error; }

    // Signs a device in, making its account at the first sign-in.
    SignInResult SignIn(std::string_view deviceId, std::string_view secret, std::string_view platform,
                        std::string_view clientVersion, int64_t now);
    // The account a bearer token belongs to, while the token lasts.
    std::optional<std::string> AccountOfToken(std::string_view token, int64_t now);
    // The account as the service reports it; a ban whose end has passed reads as no ban.
    std::optional<Profile> Load(std::string_view accountId, int64_t now);

    bool Onboard(std::string_view accountId, std::string_view displayName, std::string_view turnStyle,
                 std::string_view body);
    bool SetBody(std::string_view accountId, std::string_view body);
    bool SetLoadout(std::string_view accountId, std::string_view primary, std::string_view secondary);
    // Pays and adds the item in one transaction.
    BuyResult Buy(std::string_view accountId, std::string_view itemId);

    // Pays the killer once per kill id.
    KillResult RecordKill(const KillRecord& kill, int64_t now);
    ViolationResult RecordViolation(const ViolationRecord& violation, int64_t now);
    // False when the store failed; `known` tells whether both accounts exist.
    bool RecordReport(std::string_view reporter, std::string_view target, int32_t shard, std::string_view reason,
                      std::string_view detail, int64_t now, bool& known);
    bool RecordEvent(std::string_view category, std::string_view kind, std::string_view account, int32_t shard,
                     int32_t players, std::string_view text, int64_t now);

private:
    bool CreateSchema();
    bool Exists(std::string_view accountId);
    std::optional<Profile> LoadLocked(std::string_view accountId, int64_t now);
    std::optional<std::string> IssueToken(std::string_view accountId, int64_t now);

    std::mutex m_Mutex;
    Database m_Db;
    bool m_Open = false;
    std::string m_Error;
};

}  // namespace qm::accounts
