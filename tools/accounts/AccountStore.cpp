/*
 * Keeps accounts in a SQL database and turns each public call into one locked unit of work. The
 * public methods take the mutex first, while the private helpers expect it to be held already,
 * because std::mutex cannot be locked twice by one thread. Work that touches several tables runs
 * inside a Transaction whose Commit comes last, and the result reports success only after that
 * Commit. A sign-in yields a token that AccountOfToken later maps back to the account id the other
 * calls take. Time comes in as `now`, so expiry and bans follow the caller's clock.
 */
#include "AccountStore.h"

#include <algorithm>

#include "Catalog.h"
#include "engine/net/Crypto.h"

namespace qm::accounts {

namespace {

constexpr int64_t k_TokenLifetime = 24 * 3600;  // s; a device signs in again after a day
constexpr size_t k_TokenBytes = 32;
constexpr size_t k_AccountIdBytes = 12;
constexpr int64_t k_ViolationWindow = 24 * 3600;  // s; points older than a day are forgiven
constexpr int32_t k_BanPoints = 12;               // points in the window that bar an account from rooms
// As long as the violation window, so points recorded in the second a ban starts stop counting in
// the second it ends. Changing one of the two breaks that match.
constexpr int64_t k_BanLength = 24 * 3600;        // s
constexpr const char* k_BanReason = "repeated impossible movement data";

// Run at each start, and IF NOT EXISTS leaves tables that are already there untouched. A column
// added to this text therefore does not reach an existing file. The CHECK on coins makes the
// database itself refuse a negative balance, and the primary key on kill_id is what stops a second
// reward for one kill.
constexpr const char* k_Schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id TEXT PRIMARY KEY,
  display_name TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL DEFAULT 0 CHECK(coins >= 0),
  primary_item TEXT NOT NULL,
  secondary_item TEXT NOT NULL,
  onboarded INTEGER NOT NULL DEFAULT 0,
  turn_style TEXT NOT NULL DEFAULT 'snap',
  body TEXT NOT NULL DEFAULT 'male',
  kills INTEGER NOT NULL DEFAULT 0,
  deaths INTEGER NOT NULL DEFAULT 0,
  beta INTEGER NOT NULL DEFAULT 0,
  banned INTEGER NOT NULL DEFAULT 0,
  ban_reason TEXT NOT NULL DEFAULT '',
  ban_until INTEGER NOT NULL DEFAULT 0,
  ban_permanent INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS devices(
  device_id TEXT PRIMARY KEY,
  secret_digest TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  platform TEXT NOT NULL DEFAULT '',
  client_version TEXT NOT NULL DEFAULT '',
  last_seen INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS owned(
  account_id TEXT NOT NULL REFERENCES accounts(id),
  item TEXT NOT NULL,
  PRIMARY KEY(account_id, item));
CREATE TABLE IF NOT EXISTS tokens(
  token_digest TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS kills(
  kill_id TEXT PRIMARY KEY,
  killer TEXT NOT NULL,
  victim TEXT NOT NULL,
  shard INTEGER NOT NULL,
  weapon TEXT NOT NULL,
  wound TEXT NOT NULL,
  amount INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS violations(
  id INTEGER PRIMARY KEY,
  account TEXT NOT NULL,
  shard INTEGER NOT NULL,
  kind TEXT NOT NULL,
  detail TEXT NOT NULL,
  points INTEGER NOT NULL,
  kicked INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS violations_by_account ON violations(account, at);
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY,
  reporter TEXT NOT NULL,
  target TEXT NOT NULL,
  shard INTEGER NOT NULL,
  reason TEXT NOT NULL,
  detail TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY,
  category TEXT NOT NULL,
  kind TEXT NOT NULL,
  account TEXT NOT NULL,
  shard INTEGER NOT NULL,
  players INTEGER NOT NULL,
  text TEXT NOT NULL,
  at INTEGER NOT NULL);
)sql";

// The secret is bound to its device id, so two devices with the same secret differ on disk.
std::string SecretDigest(std::string_view deviceId, std::string_view secret) {
    return eng::Hex(eng::HmacSha256(deviceId, secret));
}

// A plain hash without a salt gives the same digest each time, which lets AccountOfToken find the
// row by its primary key. The token is 32 random bytes, so it cannot be guessed back from the
// digest the way a short password could.
std::string TokenDigest(std::string_view token) { return eng::Hex(eng::Sha256(token)); }

}  // namespace

// Compares ids exactly, against the list that LoadLocked filled when the profile was read; a
// purchase made after that does not show up here.
bool Profile::Owns(std::string_view item) const { return std::find(owned.begin(), owned.end(), item) != owned.end(); }

// A constructor cannot return a failure, so it ends up in Open() and Error(). Callers need to
// check Open() before anything else, since the other methods do not look at it. A database that
// opens but refuses the schema also counts as not open.
AccountStore::AccountStore(const std::filesystem::path& file) : m_Db(file) {
    if (!m_Db.Open()) {
        m_Error = m_Db.Error();
        return;
    }
    m_Open = CreateSchema();
    if (!m_Open) m_Error = m_Db.LastError();
}

bool AccountStore::CreateSchema() { return m_Db.Execute(k_Schema); }

// Needs the mutex held. RecordKill and RecordViolation call it inside their transaction, so the
// answer belongs to the same unit of work as the rows they write next.
bool AccountStore::Exists(std::string_view accountId) {
    Statement find(m_Db.Handle(), "SELECT 1 FROM accounts WHERE id = ?1");
    find.Bind(1, accountId);
    return find.Step();
}

// Needs the mutex held, and runs inside the transaction of SignIn. The plain token exists only in
// the returned string, as the table gets the digest. Returns nothing when random bytes are
// unavailable or the insert fails.
std::optional<std::string> AccountStore::IssueToken(std::string_view accountId, int64_t now) {
    const std::optional<std::vector<uint8_t>> bytes = eng::RandomBytes(k_TokenBytes);
    if (!bytes) return std::nullopt;
    std::string token = eng::Base64Url(*bytes);
    // Clears out expired tokens of all accounts, so the table does not grow with each sign-in. Its
    // outcome is not checked because AccountOfToken ignores expired rows anyway; other live tokens
    // of this account stay valid.
    Statement prune(m_Db.Handle(), "DELETE FROM tokens WHERE expires <= ?1");
    prune.Bind(1, now);
    prune.Step();
    Statement insert(m_Db.Handle(), "INSERT INTO tokens(token_digest, account_id, expires) VALUES(?1, ?2, ?3)");
    insert.Bind(1, TokenDigest(token)).Bind(2, accountId).Bind(3, now + k_TokenLifetime);
    insert.Step();
    if (!insert.Done()) return std::nullopt;
    return token;
}

// The outcome starts as Failed, so the bare early returns report a store failure. A known device
// must show the secret it first came with; an unknown device id gets a new account. A ban does not
// stop the sign-in, it is only reported in the profile.
SignInResult AccountStore::SignIn(std::string_view deviceId, std::string_view secret, std::string_view platform,
                                  std::string_view clientVersion, int64_t now) {
    std::lock_guard lock(m_Mutex);
    SignInResult result;
    Transaction transaction(m_Db);
    if (!transaction.Began()) return result;

    const std::string digest = SecretDigest(deviceId, secret);
    std::string accountId;
    Statement device(m_Db.Handle(), "SELECT secret_digest, account_id FROM devices WHERE device_id = ?1");
    device.Bind(1, deviceId);
    if (device.Step()) {
        // Checked before the UPDATE, so a wrong secret changes neither the device row nor its
        // last_seen, and no token is issued.
        if (!eng::FixedTimeEquals(device.Text(0), digest)) {
            result.outcome = SignInOutcome::WrongSecret;
            return result;
        }
        accountId = device.Text(1);
        Statement seen(m_Db.Handle(),
                       "UPDATE devices SET platform = ?2, client_version = ?3, last_seen = ?4 WHERE device_id = ?1");
        seen.Bind(1, deviceId).Bind(2, platform).Bind(3, clientVersion).Bind(4, now);
        seen.Step();
        if (!seen.Done()) return result;
    } else {
        const std::optional<std::vector<uint8_t>> idBytes = eng::RandomBytes(k_AccountIdBytes);
        if (!idBytes) return result;
        // Twelve random bytes become 24 hex digits, so an id is 28 characters long with its
        // prefix.
        accountId = "acc_" + eng::Hex(*idBytes);
        // The account row goes in first because owned and devices refer to its id. Columns not
        // named here take their defaults from the schema: no coins, not onboarded, no ban.
        Statement account(m_Db.Handle(),
                          "INSERT INTO accounts(id, primary_item, secondary_item, created) VALUES(?1, ?2, ?3, ?4)");
        account.Bind(1, accountId).Bind(2, k_StarterPrimary).Bind(3, k_StarterSecondary).Bind(4, now);
        account.Step();
        if (!account.Done()) return result;
        // Gives the items marked as starters, at present the sword and the shield. The two starter
        // constants used for the loadout above must name items marked this way, or a new account
        // would hold something it does not own.
        for (const CatalogItem& item : k_Catalog) {
            if (!item.starter) continue;
            Statement own(m_Db.Handle(), "INSERT INTO owned(account_id, item) VALUES(?1, ?2)");
            own.Bind(1, accountId).Bind(2, item.id);
            own.Step();
            if (!own.Done()) return result;
        }
        Statement add(m_Db.Handle(),
                      "INSERT INTO devices(device_id, secret_digest, account_id, platform, client_version, last_seen) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        add.Bind(1, deviceId).Bind(2, digest).Bind(3, accountId).Bind(4, platform).Bind(5, clientVersion).Bind(6, now);
        add.Step();
        if (!add.Done()) return result;
    }
    // Both are made before the Commit, so a failure in either one fails the whole sign-in.
    // LoadLocked can already see the new rows, as it reads through the same connection.
    std::optional<std::string> token = IssueToken(accountId, now);
    std::optional<Profile> profile = LoadLocked(accountId, now);
    if (!token || !profile || !transaction.Commit()) return result;
    result.outcome = SignInOutcome::SignedIn;
    result.token = std::move(*token);
    result.profile = std::move(*profile);
    return result;
}

std::optional<std::string> AccountStore::AccountOfToken(std::string_view token, int64_t now) {
    std::lock_guard lock(m_Mutex);
    // The exact opposite of the prune condition in IssueToken. A token issued at second 1000
    // expires at 87400: it still works at 87399 and is refused at 87400.
    Statement find(m_Db.Handle(), "SELECT account_id FROM tokens WHERE token_digest = ?1 AND expires > ?2");
    find.Bind(1, TokenDigest(token)).Bind(2, now);
    if (!find.Step()) return std::nullopt;
    return find.Text(0);
}

std::optional<Profile> AccountStore::Load(std::string_view accountId, int64_t now) {
    std::lock_guard lock(m_Mutex);
    return LoadLocked(accountId, now);
}

// The body of Load without the lock, for callers that already hold the mutex. The columns are read
// by position, so a change to the SELECT list must be matched in the numbers below.
std::optional<Profile> AccountStore::LoadLocked(std::string_view accountId, int64_t now) {
    Statement row(m_Db.Handle(),
                  "SELECT id, display_name, coins, primary_item, secondary_item, onboarded, turn_style, body, kills, "
                  "deaths, beta, banned, ban_reason, ban_until, ban_permanent FROM accounts WHERE id = ?1");
    row.Bind(1, accountId);
    if (!row.Step()) return std::nullopt;
    Profile p;
    p.accountId = row.Text(0);
    p.displayName = row.Text(1);
    p.coins = static_cast<int32_t>(row.Int(2));
    p.primary = row.Text(3);
    p.secondary = row.Text(4);
    p.onboarded = row.Int(5) != 0;
    p.turnStyle = row.Text(6);
    p.body = row.Text(7);
    p.kills = static_cast<int32_t>(row.Int(8));
    p.deaths = static_cast<int32_t>(row.Int(9));
    p.beta = row.Int(10) != 0;
    p.banned = row.Int(11) != 0;
    p.banReason = row.Text(12);
    p.banUntil = row.Int(13);
    p.banPermanent = row.Int(14) != 0;
    // Ends the ban only in the returned copy; the row keeps banned = 1 until a new ban overwrites
    // it. A ban until 5000 reads as over from second 5000 on. A banned row with ban_until 0 has no
    // end and stays banned, even without the permanent flag.
    if (p.banned && !p.banPermanent && p.banUntil > 0 && p.banUntil <= now) {
        p.banned = false;
        p.banReason.clear();
        p.banUntil = 0;
    }
    // Owned items in catalog order, so the shop and the profile list them alike.
    Statement owned(m_Db.Handle(), "SELECT item FROM owned WHERE account_id = ?1");
    owned.Bind(1, accountId);
    std::vector<std::string> items;
    while (owned.Step()) items.push_back(owned.Text(0));
    // Walking the catalog also drops owned ids that are no longer in it. The rows stay in the
    // table, and such an item shows again if it returns to the catalog.
    for (const CatalogItem& item : k_Catalog) {
        if (std::find(items.begin(), items.end(), item.id) != items.end()) p.owned.emplace_back(item.id);
    }
    return p;
}

bool AccountStore::Onboard(std::string_view accountId, std::string_view displayName, std::string_view turnStyle,
                           std::string_view body) {
    std::lock_guard lock(m_Mutex);
    Statement update(m_Db.Handle(),
                     "UPDATE accounts SET display_name = ?2, turn_style = ?3, body = ?4, onboarded = 1 WHERE id = ?1");
    update.Bind(1, accountId).Bind(2, displayName).Bind(3, turnStyle).Bind(4, body);
    update.Step();
    // Changes() tells an unknown account, where no row matched, from a real update. SQLite counts
    // a matched row even if its values stay the same, so sending the same data twice succeeds
    // twice.
    return update.Done() && m_Db.Changes() == 1;
}

bool AccountStore::SetBody(std::string_view accountId, std::string_view body) {
    std::lock_guard lock(m_Mutex);
    Statement update(m_Db.Handle(), "UPDATE accounts SET body = ?2 WHERE id = ?1");
    update.Bind(1, accountId).Bind(2, body);
    update.Step();
    return update.Done() && m_Db.Changes() == 1;
}

// Stores both ids as given, without consulting the owned table or the slot rules of the catalog.
bool AccountStore::SetLoadout(std::string_view accountId, std::string_view primary, std::string_view secondary) {
    std::lock_guard lock(m_Mutex);
    Statement update(m_Db.Handle(), "UPDATE accounts SET primary_item = ?2, secondary_item = ?3 WHERE id = ?1");
    update.Bind(1, accountId).Bind(2, primary).Bind(3, secondary);
    update.Step();
    return update.Done() && m_Db.Changes() == 1;
}

// An account that does not exist gives Failed, even for an unknown item, since the balance is read
// first. The refusals after that carry the current balance, and the price too once the item is
// known. With 50 coins the axe at 40 leaves 10; with 30 coins the answer is NotEnoughCoins, price
// 40, coins 30.
BuyResult AccountStore::Buy(std::string_view accountId, std::string_view itemId) {
    std::lock_guard lock(m_Mutex);
    BuyResult result;
    const CatalogItem* item = FindCatalogItem(itemId);
    Transaction transaction(m_Db);
    if (!transaction.Began()) return result;
    Statement balance(m_Db.Handle(), "SELECT coins FROM accounts WHERE id = ?1");
    balance.Bind(1, accountId);
    if (!balance.Step()) return result;
    result.coins = static_cast<int32_t>(balance.Int(0));
    if (!item) {
        result.outcome = BuyOutcome::UnknownItem;
        return result;
    }
    result.price = item->price;
    Statement owned(m_Db.Handle(), "SELECT 1 FROM owned WHERE account_id = ?1 AND item = ?2");
    owned.Bind(1, accountId).Bind(2, item->id);
    if (owned.Step()) {
        result.outcome = BuyOutcome::AlreadyOwned;
        return result;
    }
    if (result.coins < item->price) {
        result.outcome = BuyOutcome::NotEnoughCoins;
        return result;
    }
    // Repeats the balance test inside the UPDATE, so payment and check are one step and the coins
    // cannot drop below zero.
    Statement pay(m_Db.Handle(), "UPDATE accounts SET coins = coins - ?2 WHERE id = ?1 AND coins >= ?2");
    pay.Bind(1, accountId).Bind(2, int64_t{item->price});
    pay.Step();
    if (!pay.Done() || m_Db.Changes() != 1) return result;
    Statement own(m_Db.Handle(), "INSERT INTO owned(account_id, item) VALUES(?1, ?2)");
    own.Bind(1, accountId).Bind(2, item->id);
    own.Step();
    if (!own.Done() || !transaction.Commit()) return result;
    result.outcome = BuyOutcome::Bought;
    // Lowered only after the Commit, so a failed purchase still reports the untouched balance.
    result.coins -= item->price;
    return result;
}

// `stored` tells the caller whether the store worked, and `granted` whether coins were paid. A
// refused kill is therefore stored = true, granted = false with a reason, while stored = false
// means the database failed.
KillResult AccountStore::RecordKill(const KillRecord& kill, int64_t now) {
    std::lock_guard lock(m_Mutex);
    KillResult result;
    result.stored = false;
    Transaction transaction(m_Db);
    if (!transaction.Began()) return result;
    Statement balance(m_Db.Handle(), "SELECT coins FROM accounts WHERE id = ?1");
    balance.Bind(1, kill.killer);
    const bool killerKnown = balance.Step();
    result.coins = killerKnown ? static_cast<int32_t>(balance.Int(0)) : 0;
    // The refusals below are final answers and not store failures. The flag goes back to false
    // before the writes and turns true again only for a duplicate or after the Commit.
    result.stored = true;
    if (!killerKnown || !Exists(kill.victim)) {
        result.reason = "unknown account";
        return result;
    }
    if (kill.killer == kill.victim) {
        result.reason = "same account";
        return result;
    }
    Statement record(m_Db.Handle(),
                     "INSERT OR IGNORE INTO kills(kill_id, killer, victim, shard, weapon, wound, amount, at) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    record.Bind(1, kill.killId).Bind(2, kill.killer).Bind(3, kill.victim).Bind(4, int64_t{kill.shard});
    record.Bind(5, kill.weapon).Bind(6, kill.wound).Bind(7, int64_t{k_KillReward}).Bind(8, now);
    record.Step();
    result.stored = false;
    if (!record.Done()) return result;
    // OR IGNORE skips a kill id that is already there, which leaves Changes() at 0. A kill
    // reported twice thus pays 20 coins once, and the second report gets the current balance with
    // a reason.
    if (m_Db.Changes() == 0) {
        result.stored = true;
        result.reason = "kill already rewarded";
        return result;
    }
    Statement pay(m_Db.Handle(), "UPDATE accounts SET coins = coins + ?2, kills = kills + 1 WHERE id = ?1");
    pay.Bind(1, kill.killer).Bind(2, int64_t{k_KillReward});
    pay.Step();
    if (!pay.Done()) return result;
    Statement death(m_Db.Handle(), "UPDATE accounts SET deaths = deaths + 1 WHERE id = ?1");
    death.Bind(1, kill.victim);
    death.Step();
    if (!death.Done() || !transaction.Commit()) return result;
    result.stored = true;
    result.granted = true;
    result.amount = k_KillReward;
    result.coins += k_KillReward;
    return result;
}

// Records the violation, adds up the points of the last day and bans the account when they reach
// the limit, all in one transaction. The ban fields of the result count only when `stored` is
// true, because they are filled in before the Commit.
ViolationResult AccountStore::RecordViolation(const ViolationRecord& violation, int64_t now) {
    std::lock_guard lock(m_Mutex);
    ViolationResult result;
    Transaction transaction(m_Db);
    if (!transaction.Began()) return result;
    if (!Exists(violation.account)) {
        // An unknown account is an answer, not a failure; knownAccount stays false and no row is
        // written.
        result.stored = true;
        return result;
    }
    result.knownAccount = true;
    Statement record(m_Db.Handle(),
                     "INSERT INTO violations(account, shard, kind, detail, points, kicked, at) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    record.Bind(1, violation.account).Bind(2, int64_t{violation.shard}).Bind(3, violation.kind);
    // Negative points become 0, so a record can never lower the sum.
    record.Bind(4, violation.detail).Bind(5, int64_t{std::max(violation.points, 0)});
    record.Bind(6, int64_t{violation.kicked ? 1 : 0}).Bind(7, now);
    record.Step();
    if (!record.Done()) return result;
    // The row just inserted is part of the sum. With 8 points from an hour ago, a new violation of
    // 4 makes 12 and bans at once.
    Statement sum(m_Db.Handle(), "SELECT COALESCE(SUM(points), 0) FROM violations WHERE account = ?1 AND at > ?2");
    sum.Bind(1, violation.account).Bind(2, now - k_ViolationWindow);
    if (!sum.Step()) return result;
    result.points24h = static_cast<int32_t>(std::min<int64_t>(sum.Int(0), INT32_MAX));
    // Read through LoadLocked so that an expired ban counts as none and can be followed by a new
    // one. A running or permanent ban is left as it is: further points are recorded but do not
    // extend it.
    const std::optional<Profile> profile = LoadLocked(violation.account, now);
    if (!profile) return result;
    result.banned = profile->banned;
    result.banUntil = profile->banUntil;
    if (!profile->banned && result.points24h >= k_BanPoints) {
        Statement ban(
            m_Db.Handle(),
            "UPDATE accounts SET banned = 1, ban_reason = ?2, ban_until = ?3, ban_permanent = 0 WHERE id = ?1");
        ban.Bind(1, violation.account).Bind(2, k_BanReason).Bind(3, now + k_BanLength);
        ban.Step();
        if (!ban.Done()) return result;
        result.banned = true;
        result.banUntil = now + k_BanLength;
    }
    if (!transaction.Commit()) return result;
    result.stored = true;
    return result;
}

bool AccountStore::RecordReport(std::string_view reporter, std::string_view target, int32_t shard,
                                std::string_view reason, std::string_view detail, int64_t now, bool& known) {
    std::lock_guard lock(m_Mutex);
    known = Exists(reporter) && Exists(target);
    // True with `known` false means the store worked but one of the accounts is missing, and no
    // report is written.
    if (!known) return true;
    Statement record(m_Db.Handle(),
                     "INSERT INTO reports(reporter, target, shard, reason, detail, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    record.Bind(1, reporter).Bind(2, target).Bind(3, int64_t{shard}).Bind(4, reason).Bind(5, detail).Bind(6, now);
    record.Step();
    return record.Done();
}

// The account is not looked up, so an event may carry an id that is not in the accounts table, or
// none at all.
bool AccountStore::RecordEvent(std::string_view category, std::string_view kind, std::string_view account,
                               int32_t shard, int32_t players, std::string_view text, int64_t now) {
    std::lock_guard lock(m_Mutex);
    Statement record(m_Db.Handle(),
                     "INSERT INTO events(category, kind, account, shard, players, text, at) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    record.Bind(1, category).Bind(2, kind).Bind(3, account).Bind(4, int64_t{shard}).Bind(5, int64_t{players});
    record.Bind(6, text).Bind(7, now);
    record.Step();
    return record.Done();
}

}  // namespace qm::accounts
