#pragma once
// The flat overlay of the desktop client, who cannot reach the boards in the world: account and
// account creation, the shop and loadout, the server address and password, the rooms and joining
// them, leaving, a suicide button, the players with their health, the network or server timing and
// a help text. It doubles as a developer's readout in every client. Rebuilt on every pass of the
// immediate-mode interface; apart from the two edited texts, the visibility and the scroll position
// it keeps nothing. A client-side scene component, off in batch mode and on a dedicated server.
//
// Sources: DesktopHud.cpp (lifecycle, account, lobby and room sections), DesktopHudShop.cpp (the
// shop section), DesktopHudText.cpp (the lines as text).

#include <string>

#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "game/accounts/AccountRecords.h"

namespace eng {
class NetSession;
}

namespace qm {

class AccountService;
class GameNetwork;

class DesktopHud final : public eng::Component {
public:
    static constexpr eng::Vec2 k_AreaPosition{10.0f, 10.0f};  // px from the screen's top left
    static constexpr float k_AreaWidth = 470.0f;              // px
    static constexpr float k_AreaMargin = 20.0f;              // px of screen height left free
    static constexpr float k_SectionSpace = 6.0f;             // px between the account and the status
    static constexpr float k_CaptionWidth = 60.0f;            // px of "Server" and "Password"
    static constexpr float k_FieldWidth = 220.0f;             // px
    static constexpr float k_RoomLabelWidth = 220.0f;         // px
    static constexpr float k_JoinWidth = 60.0f;               // px
    static constexpr float k_ShopLabelWidth = 190.0f;         // px
    static constexpr float k_PrimaryWidth = 70.0f;            // px
    static constexpr float k_SecondaryWidth = 80.0f;          // px
    static constexpr float k_BuyWidth = 50.0f;                // px

    // The shop section for an account service and its profile, inside a pass.
    static void ShopGui(AccountService& acc, const ProfileDto& p);

    bool Visible() const { return m_Visible; }
    eng::Vec2 Scroll() const { return m_Scroll; }
    const std::string& Address() const { return m_Address; }
    const std::string& Password() const { return m_Password; }

    // Builds the overlay into the interface's pass under way, for a screen of `screen` px.
    void Draw(eng::Vec2 screen);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    void DrawAccount(AccountService& acc, bool listening);
    void DrawStatus(GameNetwork& network, const eng::NetSession& session);
    void DrawLobby(GameNetwork& network);
    void DrawRoom(GameNetwork& network, const eng::NetSession& session);
    static void DrawPlayers();
    static void DrawBlackout();

    std::string m_Address;
    std::string m_Password;
    bool m_Visible = true;
    eng::Vec2 m_Scroll{0.0f};
    eng::Random m_Random;
    eng::Subscription m_Build;
};

}  // namespace qm
