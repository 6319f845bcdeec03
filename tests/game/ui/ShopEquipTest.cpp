// The equip buttons of both shops, the lobby board and the desktop overlay, against a scripted
// account server on loopback that keeps the loadout requests it was sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/accounts/AccountService.h"
#include "game/accounts/AccountsFixture.h"
#include "game/accounts/ScriptedHttpServer.h"
#include "game/config/GameConfig.h"
#include "game/ui/ShopBoard.h"

namespace qm::test {
namespace {

// Signs an account service in to a scripted loopback server and checks which loadout each equip
// action sends. Every case puts a loadout into the service's profile, equips an item through one
// of the two shop paths and compares the body the server received. Cases that must send nothing
// are given a few frames, and the request count must then be unchanged. Both paths run the same
// table, so they are held to the same rules.
constexpr const char* k_SignedIn =
    R"({"token":"t1","expiresIn":86400,"profile":{"accountId":"acct-1","displayName":"Ada","onboarded":true,)"
    R"("owned":["sword","axe","shield"]}})";

class ShopEquipTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        GameConfig config = GameConfig::CreateDefault();
        WeaponCatalog catalog;
        for (const char* id : {"sword", "axe", "shield"}) {
            CatalogEntry entry;
            entry.id = id;
            entry.displayName = id;
            // The axe gets the sword kind as well: the cases need two items that are not shields
            // and one that is. The test uses entry.id because comparing the const char* with a
            // literal would compare addresses.
            entry.kind = entry.id == "shield" ? ItemKind::Shield : ItemKind::Sword;
            catalog.entries.push_back(entry);
        }
        config.catalog = catalog;
        GameConfig::SetInstance(config);
    }

    // Picks the loadout requests out of all that arrived, in order, so sign-in traffic does not
    // disturb the counts.
    std::vector<std::string> Loadouts() const {
        std::vector<std::string> bodies;
        for (const ReceivedRequest& request : m_Server.Received()) {
            if (request.path == "/v1/loadout") bodies.push_back(request.body);
        }
        return bodies;
    }

    ScriptedHttpServer m_Server;
};

TEST_F(ShopEquipTest, BothShopsSwapTheHandsAndNeverPutAShieldOrNothingFirst) {
    ASSERT_NE(m_Server.Port(), 0);
    // The sign-in reply is in place before the service is spawned, so its first request already
    // finds it.
    m_Server.Script("/v1/auth/device", {{200, k_SignedIn}});
    Arguments({"-backend", m_Server.BaseUrl() + "/", "-backendPin", std::string(64, 'f')});
    AccountService& service = Spawn();
    ASSERT_TRUE(FramesUntil([&] { return Settled(service); }));
    ASSERT_TRUE(service.SignedIn()) << service.Message();

    struct Case {
        std::string primary, secondary;  // the loadout before the press
        bool asPrimary;                  // which button: primary or secondary
        std::string id;
        std::string sent;  // the loadout request, empty when none is sent
    };
    // Equipping the item held in the other hand swaps the two: sword+axe with sword as secondary
    // sends axe+sword. With sword+shield the same swap would put the shield first, and with an
    // empty second hand it would leave nothing there, so neither sends a request.
    const std::vector<Case> cases = {
        {"sword", "axe", true, "axe", R"({"primary":"axe","secondary":"sword"})"},
        {"sword", "shield", true, "axe", R"({"primary":"axe","secondary":"shield"})"},
        {"sword", "axe", true, "shield", ""},
        {"sword", "axe", false, "sword", R"({"primary":"axe","secondary":"sword"})"},
        {"sword", "shield", false, "sword", ""},
        {"sword", "", false, "sword", ""},
        {"sword", "axe", false, "shield", R"({"primary":"sword","secondary":"shield"})"},
    };
    // The board reads the service's own profile; the overlay hands in the one it drew.
    for (const bool overlay : {false, true}) {
        for (const Case& c : cases) {
            // Works on a copy and overwrites both hands, so no case depends on what the one before
            // it left equipped.
            ProfileDto profile = *service.Profile();
            profile.primary = c.primary;
            profile.secondary = c.secondary;
            service.SetProfile(profile);
            // The server keeps its requests across cases, so each case counts from here.
            const size_t before = Loadouts().size();
            if (overlay) {
                c.asPrimary ? ShopBoard::EquipPrimary(service, profile, c.id)
                            : ShopBoard::EquipSecondary(service, profile, c.id);
            } else {
                c.asPrimary ? ShopBoard::EquipPrimary(c.id) : ShopBoard::EquipSecondary(c.id);
            }
            const std::string label = (overlay ? "overlay: " : "board: ") + c.primary + "+" + c.secondary + ", " +
                                      (c.asPrimary ? "primary " : "secondary ") + c.id;
            if (c.sent.empty()) {
                for (int i = 0; i < 5; ++i) eng::Application::StepFrame(k_FrameStep);
                EXPECT_FALSE(service.Busy()) << label;
                EXPECT_EQ(Loadouts().size(), before) << label;
                continue;
            }
            // Also waits for the service to be idle, so one case's request is finished before the
            // next case replaces the profile.
            ASSERT_TRUE(FramesUntil([&] { return !service.Busy() && Loadouts().size() == before + 1; })) << label;
            // The whole body is compared as text, so the order of the two keys counts too.
            EXPECT_EQ(Loadouts().back(), c.sent) << label;
        }
    }
}

}  // namespace
}  // namespace qm::test
