/*
 * Builds the menu boards for the lobby and the room, and sets out the catalog's weapons in a row.
 * Each board builder lays the common frame, hangs pages or parts on it, and stores its controls in
 * game components, which work them from then on. Labels made with an empty text are all handed to
 * such a component. The shop page and the weapon row both read the catalog from GameConfig and
 * make no entries when it is absent. Positions are local to the parent object, so a whole page or
 * row moves and hides with its root.
 */
#include "content/ui/Boards.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/BodyMaterials.h"
#include "content/characters/Characters.h"
#include "content/items/ContentTemplates.h"
#include "content/ui/UiKit.h"
#include "engine/math/Rotation.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/player/CharacterPreview.h"
#include "game/ui/LobbyPanel.h"
#include "game/ui/MenuHeader.h"
#include "game/ui/MenuSummon.h"
#include "game/ui/NameKeyboard.h"
#include "game/ui/OnboardingPanel.h"
#include "game/ui/ProfileBoard.h"
#include "game/ui/RoomBoard.h"
#include "game/ui/RoomPlayersPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopBoard.h"
#include "game/ui/TextAnchor.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiSlider.h"
#include "game/ui/UiTabs.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

using eng::Vec2;
using eng::Vec3;
using B = BoardLayout;

// Where things sit on a board, in metres from its middle.
constexpr float k_Left = -0.45f;     // the left margin of text
// The board is 0.98 m wide, so its edges lie at 0.49 either side and the margins leave 4 cm.
constexpr float k_Right = 0.45f;     // the right margin
constexpr float k_HeaderY = 0.3f;    // the header line
constexpr float k_TabsY = 0.235f;    // the tab strip
constexpr float k_TextZ = -0.002f;   // text stands this far in front of the board
constexpr float k_Title = 0.042f;    // m, line height of a title
constexpr float k_Body = 0.028f;     // m, of ordinary text
constexpr float k_Small = 0.022f;    // m, of notes and status lines
constexpr Vec2 k_Tab{0.2f, 0.055f};  // m
constexpr Vec2 k_Small_Button{0.15f, 0.052f};
constexpr float k_KeyPitch = 0.074f;    // m between two keys' middles
constexpr Vec2 k_Key{0.066f, 0.058f};   // m
constexpr float k_PreviewScale = 0.2f;  // of a life-size figure
constexpr float k_SliderX = 0.0f;       // m, the middle of the settings' sliders and meter
constexpr float k_SliderWidth = 0.3f;   // m
constexpr float k_RackSpacing = 0.32f;  // m between two display weapons

// An empty object on the UI layer, placed in its parent's frame; pages, rows and groups are made
// this way so that they can be shown or hidden as one.
eng::GameObject& Child(eng::GameObject& parent, std::string_view name, Vec3 at = Vec3(0.0f)) {
    eng::GameObject& object = eng::GameObject::Create(std::string(name), &parent.GetTransform());
    object.SetLayer(Layers::UI);
    object.GetTransform().SetLocalPosition(at);
    return object;
}

// A label whose text starts at `at` and runs to the right (or ends there, for `align` Right).
WorldText& Text(eng::GameObject& parent, std::string_view text, Vec3 at, float lineHeight, eng::Color color,
                eng::TextAlign align = eng::TextAlign::Left) {
    // The z of `at` is ignored: both the label and its anchor use k_TextZ, so callers can pass 0
    // and still get text in front of the board.
    WorldText& label = MakeLabel(parent, text, {at.x, at.y, k_TextZ}, lineHeight, color);
    if (auto* drawn = label.GetComponent<eng::TextRenderer>()) drawn->SetAlignment(align);
    TextAnchor& anchor = label.Object().AddComponent<TextAnchor>();
    // The anchor needs the same edge as the renderer's alignment, and both of its fields must be
    // set before Place uses them.
    anchor.edge = align;
    anchor.anchor = {at.x, at.y, k_TextZ};
    anchor.Place();
    return label;
}

// The parchment, the title and the header line that every board has, with the summoning that
// brings it in front of the player. The board's faces look toward local -z.
eng::GameObject& Frame(eng::GameObject& at, std::string_view name, std::string_view title, bool lobby) {
    eng::GameObject& board = Child(at, name);
    // The markers face the player; the board's forward looks away from them.
    board.GetTransform().SetLocalRotation(eng::Euler(0.0f, 180.0f, 0.0f));
    // The faces look toward -z, so +0.004 puts the parchment behind the board's plane, 6 mm behind
    // the text at k_TextZ.
    UiPanel& back = MakePanel(board, "Back", {B::k_Width, B::k_Height}, {0.0f, 0.0f, 0.004f});
    back.radius = 0.018f;
    back.border = 0.003f;
    back.pad = 0.025f;
    Text(board, title, {k_Left, k_HeaderY, 0.0f}, k_Title, UiColors::Ink);
    MenuHeader& header = board.AddComponent<MenuHeader>();
    // Shares its line with the title: the title grows right from the left margin and this text
    // grows left from the right one, so two long texts would meet in between.
    header.text = &Text(board, "", {k_Right, k_HeaderY, 0.0f}, k_Body, UiColors::InkSoft, eng::TextAlign::Right);
    board.AddComponent<MenuSummon>().lobbyBoard = lobby;
    return board;
}

// `at` is the button's middle, not its left edge. To line up with the left margin, add half the
// width: a 0.22 m button at -0.34 starts at -0.45, which is k_Left.
TouchButton& Button(eng::GameObject& parent, std::string_view caption, Vec2 at, Vec2 size = k_Small_Button,
                    ButtonLook look = ButtonLook::Tag) {
    return MakeButton(parent, caption, {at.x, at.y, 0.0f}, look, size);
}

// A slider whose value reads to the right of its track.
UiSlider& Slider(eng::GameObject& parent, Vec2 at, float width) {
    UiSlider& slider = MakeSlider(parent, {at.x, at.y, 0.0f}, width, 0.5f);
    // The anchor is in the slider's own frame and goes on only if the slider has a value label.
    // For a 0.3 m track it lies at 0.15 + 0.03 = 0.18, which is 3 cm past the track's end.
    if (WorldText* value = slider.valueText.Get()) {
        TextAnchor& anchor = value->Object().AddComponent<TextAnchor>();
        anchor.anchor = {width * 0.5f + 0.03f, 0.0f, k_TextZ};
        anchor.Place();
    }
    return slider;
}

// The name keyboard: four rows of keys, then shift, space, back, cancel and done.
NameKeyboard& Keyboard(eng::GameObject& parent, Vec3 at) {
    eng::GameObject& object = Child(parent, "Keyboard", at);
    // The keyboard wires its keys as it is made, so they are all in place first.
    std::vector<NameKeyboard::Key> keys;
    // Each character is one key, serving as both its caption and the value it stands for, so a key
    // is added or moved by editing these strings. The rows lie 7 cm apart, at 0.04, -0.03, -0.10
    // and -0.17, above the wide keys at -0.245.
    const std::string_view rows[] = {"1234567890", "qwertyuiop", "asdfghjkl'", "zxcvbnm-_"};
    for (size_t r = 0; r < std::size(rows); ++r) {
        const float y = 0.04f - 0.07f * static_cast<float>(r);
        // Centres the row whatever its length: ten keys start at -0.333 and the nine of the last
        // row at -0.296, half a pitch further in.
        const float first = -0.5f * k_KeyPitch * static_cast<float>(rows[r].size() - 1);
        for (size_t i = 0; i < rows[r].size(); ++i) {
            const std::string value(1, rows[r][i]);
            TouchButton& key = Button(object, value, {first + k_KeyPitch * static_cast<float>(i), y}, k_Key);
            // Holds the button's address, which stays good when the vector grows or is moved,
            // because the button belongs to its scene object.
            keys.push_back({&key, value});
        }
    }
    // These five have different widths, so their middles are set by hand. Together they run from
    // -0.435 to 0.44, with only 5 mm between Back and Cancel; widening one means moving its
    // neighbours.
    TouchButton& shift = Button(object, "Shift", {-0.37f, -0.245f}, {0.13f, 0.058f});
    TouchButton& space = Button(object, "Space", {-0.13f, -0.245f}, {0.3f, 0.058f});
    TouchButton& back = Button(object, "Back", {0.1f, -0.245f}, {0.13f, 0.058f});
    TouchButton& cancel = Button(object, "Cancel", {0.235f, -0.245f}, {0.13f, 0.058f}, ButtonLook::Caution);
    TouchButton& done = Button(object, "Done", {0.375f, -0.245f}, {0.13f, 0.058f}, ButtonLook::Primary);
    WorldText& display = Text(object, "", {0.0f, 0.15f, 0.0f}, 0.04f, UiColors::Ink, eng::TextAlign::Center);
    WorldText& note = Text(object, "", {0.0f, 0.1f, 0.0f}, k_Small, UiColors::InkSoft, eng::TextAlign::Center);
    // Switched off before the component goes on, so its fields are filled while the object is
    // inactive and the board opens without a keyboard over it.
    object.SetActive(false);
    NameKeyboard& keyboard = object.AddComponent<NameKeyboard>();
    keyboard.keys = std::move(keys);
    keyboard.shift = &shift;
    keyboard.space = &space;
    keyboard.backspace = &back;
    keyboard.cancel = &cancel;
    keyboard.done = &done;
    keyboard.display = &display;
    keyboard.note = &note;
    return keyboard;
}

// The turning figure of the chosen body, standing on the board's lower right.
CharacterPreview& Preview(eng::GameObject& parent, Vec3 at) {
    eng::GameObject& object = Child(parent, "Preview", at);
    // The figure keeps its life-size proportions and is shrunk as a whole: one 1.8 m tall becomes
    // 0.36 m on the board.
    object.GetTransform().SetLocalScale(Vec3(k_PreviewScale));
    // Turned to face the player when its spin starts.
    object.GetTransform().SetLocalRotation(eng::Euler(0.0f, 180.0f, 0.0f));
    CharacterPreview& preview = object.AddComponent<CharacterPreview>();
    const auto& characters = SharedCharacters();
    preview.characters.assign(characters.begin(), characters.end());
    preview.flesh = BodyMaterials::Get().flesh;
    preview.bone = BodyMaterials::Get().bone;
    return preview;
}

void ProfilePage(eng::GameObject& page) {
    ProfileBoard& board = page.AddComponent<ProfileBoard>();
    board.title = &Text(page, "", {k_Left, 0.15f, 0.0f}, k_Title, UiColors::Ink);
    // Everything but the title and the keyboard hangs under this object, the preview figure
    // included. ProfileBoard gets both the record and the keyboard, so either can be shown without
    // the other.
    eng::GameObject& record = Child(page, "Record");
    const char* names[] = {"Coins", "Kills", "Deaths"};
    // Runs parallel to `names`: the label made for row i is stored through entry i, so the two
    // arrays must keep the same order and length. The rows fall at 0.07, 0.02 and -0.03.
    eng::Ref<WorldText>* values[] = {&board.coins, &board.kills, &board.deaths};
    for (int i = 0; i < 3; ++i) {
        const float y = 0.07f - 0.05f * static_cast<float>(i);
        Text(record, names[i], {k_Left, y, 0.0f}, k_Body, UiColors::InkSoft);
        *values[i] = &Text(record, "", {-0.22f, y, 0.0f}, k_Body, UiColors::Ink);
    }
    board.details = &Text(record, "", {k_Left, -0.1f, 0.0f}, k_Small, UiColors::Ink);
    board.renameButton = &Button(record, "Change name", {-0.34f, -0.19f}, {0.22f, 0.055f});
    board.bodyButton = &Button(record, "Male", {-0.12f, -0.19f}, {0.17f, 0.055f});
    board.refreshButton = &Button(record, "Refresh", {0.07f, -0.19f}, {0.16f, 0.055f});
    board.message = &Text(record, "", {k_Left, -0.27f, 0.0f}, k_Small, UiColors::InkSoft);
    board.preview = &Preview(record, {0.33f, -0.3f, -0.04f});
    board.record = &record;
    // A child of the page and not of the record, so that hiding the record leaves the keyboard
    // able to show.
    board.keyboard = &Keyboard(page, {0.0f, -0.02f, 0.0f});
}

void ShopPage(eng::GameObject& page) {
    ShopBoard& shop = page.AddComponent<ShopBoard>();
    Text(page, "Weapon", {k_Left, 0.165f, 0.0f}, k_Small, UiColors::InkSoft);
    Text(page, "Price", {-0.1f, 0.165f, 0.0f}, k_Small, UiColors::InkSoft);
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    float y = 0.11f;
    // Both arms of the choice give a temporary vector that lives until the loop ends: a copy of
    // the entries, or an empty one when there is no catalog. References to `entry` must therefore
    // not be kept past the loop. Without a catalog the page has just its headings and the loadout
    // line.
    for (const CatalogEntry& entry : catalog ? catalog->entries : std::vector<CatalogEntry>{}) {
        ShopBoard::Row row;
        row.weaponId = entry.id;
        row.label = &Text(page, entry.displayName, {k_Left, y, 0.0f}, k_Body, UiColors::InkSoft);
        row.price = &Text(page, "", {-0.1f, y, 0.0f}, k_Body, UiColors::Ink);
        // Buy and Primary have the same place and size, so they are alternatives for one row;
        // shown together they would cover each other.
        row.buy = &Button(page, "Buy", {0.16f, y}, {0.15f, 0.05f}, ButtonLook::Primary);
        row.equipPrimary = &Button(page, "Primary", {0.16f, y}, {0.15f, 0.05f});
        row.equipSecondary = &Button(page, "Secondary", {0.345f, y}, {0.18f, 0.05f});
        shop.rows.push_back(std::move(row));
        // Rows go down from 0.11 in steps of 0.057. The seventh lies at -0.232; an eighth would
        // lie at -0.289 and run into the loadout line at -0.3.
        y -= 0.057f;
    }
    shop.loadout = &Text(page, "", {k_Left, -0.3f, 0.0f}, k_Small, UiColors::Ink);
}

void RoomsPage(eng::GameObject& page) {
    eng::GameObject& list = Child(page, "RoomList");
    std::vector<RoomBoard::Row> rows;
    Text(list, "Room", {k_Left, 0.165f, 0.0f}, k_Small, UiColors::InkSoft);
    Text(list, "Players", {-0.12f, 0.165f, 0.0f}, k_Small, UiColors::InkSoft);
    Text(list, "Ping", {0.12f, 0.165f, 0.0f}, k_Small, UiColors::InkSoft);
    // The rows are made once, at 0.11 down to -0.13, and stay clear of the status line at -0.2.
    // One more would lie at -0.19, so a longer list means moving the status and the buttons under
    // it.
    constexpr int k_Rows = 5;
    for (int i = 0; i < k_Rows; ++i) {
        const float y = 0.11f - 0.06f * static_cast<float>(i);
        RoomBoard::Row row;
        row.label = &Text(list, "", {k_Left, y, 0.0f}, k_Body, UiColors::InkFaint);
        row.players = &Text(list, "", {-0.12f, y, 0.0f}, k_Body, UiColors::Ink);
        row.ping = &Text(list, "", {0.12f, y, 0.0f}, k_Body, UiColors::InkSoft);
        row.join = &Button(list, "Join", {0.37f, y}, {0.15f, 0.05f}, ButtonLook::Primary);
        rows.push_back(std::move(row));
    }
    WorldText& status = Text(list, "", {k_Left, -0.2f, 0.0f}, k_Small, UiColors::InkSoft);
    TouchButton& quick = Button(list, "Quick join", {-0.33f, -0.275f}, {0.24f, 0.058f}, ButtonLook::Primary);
    TouchButton& refresh = Button(list, "Refresh", {-0.1f, -0.275f}, {0.18f, 0.058f});
    // The component sits on the page while its controls sit under the list object, and it is added
    // only when all of them exist.
    RoomBoard& board = page.AddComponent<RoomBoard>();
    board.rows = std::move(rows);
    board.status = &status;
    board.quickJoin = &quick;
    board.refresh = &refresh;
}

void SettingsPage(eng::GameObject& page) {
    SettingsPanel& settings = page.AddComponent<SettingsPanel>();
    Text(page, "Turning", {k_Left, 0.15f, 0.0f}, k_Body, UiColors::InkSoft);
    settings.turnButton = &Button(page, "Change", {-0.2f, 0.15f}, {0.14f, 0.052f});
    settings.turnText = &Text(page, "", {-0.1f, 0.15f, 0.0f}, k_Small, UiColors::Ink);

    const float micY = 0.07f;
    Text(page, "Microphone", {k_Left, micY, 0.0f}, k_Body, UiColors::InkSoft);
    settings.micButton = &Button(page, "On", {-0.2f, micY}, {0.14f, 0.052f});
    // The meter lines up with the sliders below it.
    settings.meterWidth = k_SliderWidth;
    eng::GameObject& meter = Child(page, "Meter", {k_SliderX, micY, 0.0f});
    // The meter's three panels are stacked toward the player, one layer step each, with draw
    // orders that rise the same way: track, then bar, then threshold mark. A new part needs both a
    // step and an order that fit this stack.
    UiPanel& track =
        MakePanel(meter, "MeterTrack", {settings.meterWidth, 0.02f}, {0.0f, 0.0f, -k_UiLayerStep}, k_PlateOrder);
    track.radius = 0.006f;
    track.border = 0.0015f;
    track.pad = 0.003f;
    track.fill = UiColors::PaperShade;
    track.fillBottom = UiColors::Paper;
    track.trim = UiColors::InkSoft;
    // Made as a 4 mm sliver in the middle of the track. Its 14 mm height leaves 3 mm of the 20 mm
    // track showing above and below.
    UiPanel& bar = MakePanel(meter, "MeterBar", {0.004f, 0.014f}, {0.0f, 0.0f, -2.0f * k_UiLayerStep}, k_FillOrder);
    bar.radius = 0.004f;
    bar.pad = 0.001f;
    // Taller than the track by 7 mm at each end, so the mark still stands out where the bar runs
    // behind it.
    UiPanel& mark = MakePanel(meter, "Threshold", {0.004f, 0.034f}, {0.0f, 0.0f, -3.0f * k_UiLayerStep}, k_KnobOrder);
    mark.pad = 0.001f;
    // The fill's two colours and the trim are made equal, so the thin mark reads as one flat
    // colour.
    mark.fill = mark.fillBottom = mark.trim = UiColors::Rubric;
    settings.micLevel = &bar;
    settings.micThreshold = &mark.Object();

    Text(page, "Voice gate", {k_Left, 0.0f, 0.0f}, k_Body, UiColors::InkSoft);
    settings.sensitivity = &Slider(page, {k_SliderX, 0.0f}, k_SliderWidth);
    Text(page, "Voices", {k_Left, -0.07f, 0.0f}, k_Body, UiColors::InkSoft);
    settings.voiceVolume = &Slider(page, {k_SliderX, -0.07f}, k_SliderWidth);
    settings.hint = &Text(page, "", {k_Left, -0.135f, 0.0f}, 0.019f, UiColors::InkSoft);

    const float goreY = -0.22f;
    Text(page, "Gore", {k_Left, goreY, 0.0f}, k_Body, UiColors::InkSoft);
    settings.goreButton = &Button(page, "On", {-0.2f, goreY}, {0.14f, 0.052f});
    Text(page, "Blood, wounds and severed limbs, for you alone", {-0.1f, goreY, 0.0f}, k_Small, UiColors::Ink);

    const float cameraY = -0.29f;
    Text(page, "Camera", {k_Left, cameraY, 0.0f}, k_Body, UiColors::InkSoft);
    // At 0.16 m wide this button ends at -0.12, just short of the text that starts at -0.1. The
    // row is the page's last: the button reaches down to -0.316, and the board ends at -0.34.
    settings.cameraButton = &Button(page, "Take out", {-0.2f, cameraY}, {0.16f, 0.052f});
    settings.cameraText = &Text(page, "", {-0.1f, cameraY, 0.0f}, k_Small, UiColors::Ink);
}

// Pages under a tab strip, the first one showing.
std::vector<eng::GameObject*> Pages(eng::GameObject& board, const std::vector<std::string_view>& captions) {
    std::vector<eng::GameObject*> pages;
    // Pages come out in the order of the captions, and callers pick them by index, so a caption
    // added or moved here must be matched there. The caption also names the object: "Shop" gives
    // "ShopPage".
    for (std::string_view caption : captions) pages.push_back(&Child(board, std::string(caption) + "Page"));
    MakeTabs(board, captions, pages, {0.0f, k_TabsY, 0.0f}, k_Tab);
    // Only the first page starts shown, so that no other page wakes (the settings would open the
    // microphone) before the player turns to it.
    for (size_t i = 1; i < pages.size(); ++i) pages[i]->SetActive(false);
    return pages;
}

}  // namespace

eng::GameObject& BuildOnboardingBoard(eng::GameObject& at) {
    // The batch has to be a named local, so that it lasts until the return and covers the fields
    // filled in after their component was added; an unnamed one would end on this line.
    const eng::Scene::Batch batch;
    eng::GameObject& board = Frame(at, "OnboardingBoard", "Quillmarch", true);
    OnboardingPanel& panel = board.AddComponent<OnboardingPanel>();
    // Belongs to the board and not to a page, so it stays up whichever of the two pages is
    // showing.
    panel.status = &Text(board, "", {0.0f, 0.06f, 0.0f}, k_Body, UiColors::Ink, eng::TextAlign::Center);

    eng::GameObject& welcome = Child(board, "WelcomePage");
    Text(welcome, "Welcome, fighter.", {0.0f, 0.17f, 0.0f}, 0.05f, UiColors::Ink, eng::TextAlign::Center);
    panel.continueButton = &Button(welcome, "Set up fighter", {0.0f, -0.08f}, {0.3f, 0.07f}, ButtonLook::Primary);
    panel.retryButton = &Button(welcome, "Try again", {0.0f, -0.18f}, {0.2f, 0.058f});

    eng::GameObject& setup = Child(board, "SetupPage");
    Text(setup, "Your fighter's name", {k_Left, 0.2f, 0.0f}, k_Small, UiColors::InkSoft);
    panel.nameText = &Text(setup, "", {k_Left, 0.145f, 0.0f}, k_Title, UiColors::Ink);
    // Each heading is centred over its pair of arrows: -0.3825 is midway between -0.4175 and
    // -0.3475, and -0.2125 midway between -0.2475 and -0.1775. Move a pair and its heading
    // together.
    Text(setup, "First word", {-0.3825f, 0.09f, 0.0f}, 0.018f, UiColors::InkSoft, eng::TextAlign::Center);
    Text(setup, "Second word", {-0.2125f, 0.09f, 0.0f}, 0.018f, UiColors::InkSoft, eng::TextAlign::Center);
    panel.prevAdjective = &Button(setup, "<", {-0.4175f, 0.045f}, {0.065f, 0.058f});
    panel.nextAdjective = &Button(setup, ">", {-0.3475f, 0.045f}, {0.065f, 0.058f});
    panel.prevNoun = &Button(setup, "<", {-0.2475f, 0.045f}, {0.065f, 0.058f});
    panel.nextNoun = &Button(setup, ">", {-0.1775f, 0.045f}, {0.065f, 0.058f});
    panel.randomName = &Button(setup, "Pick one for me", {0.0f, 0.045f}, {0.22f, 0.058f});
    panel.typeName = &Button(setup, "Type my own", {0.21f, 0.045f}, {0.18f, 0.058f});
    Text(setup, "Turning", {k_Left, -0.04f, 0.0f}, k_Body, UiColors::InkSoft);
    panel.turnButton = &Button(setup, "Change", {-0.25f, -0.04f}, {0.13f, 0.052f});
    panel.turnText = &Text(setup, "", {k_Left, -0.09f, 0.0f}, k_Small, UiColors::Ink);
    Text(setup, "Body", {k_Left, -0.15f, 0.0f}, k_Body, UiColors::InkSoft);
    panel.bodyText = &Text(setup, "", {-0.34f, -0.15f, 0.0f}, k_Body, UiColors::Ink);
    panel.bodyButton = &Button(setup, "Change", {-0.15f, -0.15f}, {0.13f, 0.052f});
    panel.createButton = &Button(setup, "Create account", {-0.25f, -0.26f}, {0.3f, 0.065f}, ButtonLook::Primary);
    // Under the setup page, so the figure is hidden along with it while the welcome page shows.
    panel.preview = &Preview(setup, {0.36f, -0.3f, -0.04f});
    // The board starts on the welcome page; OnboardingPanel is given both pages so that it can
    // change between them.
    setup.SetActive(false);
    panel.welcomePage = &welcome;
    panel.setupPage = &setup;
    // A child of the board, so switching either page off does not take the keyboard with it.
    panel.keyboard = &Keyboard(board, {0.0f, -0.03f, 0.0f});
    return board;
}

eng::GameObject& BuildLobbyBoard(eng::GameObject& at) {
    const eng::Scene::Batch batch;
    eng::GameObject& board = Frame(at, "LobbyBoard", "Lobby", true);
    // Pages has switched off all but the first page by the time it returns, so the components of
    // the shop, rooms and settings are added to inactive objects. Filling the pages before that
    // would undo the care taken there over the microphone. The indices below follow this caption
    // order.
    const std::vector<eng::GameObject*> pages = Pages(board, {"Profile", "Shop", "Rooms", "Settings"});
    ProfilePage(*pages[0]);
    ShopPage(*pages[1]);
    RoomsPage(*pages[2]);
    SettingsPage(*pages[3]);
    return board;
}

eng::GameObject& BuildRoomBoard(eng::GameObject& at) {
    const eng::Scene::Batch batch;
    eng::GameObject& board = Frame(at, "RoomMenuBoard", "In this room", false);
    const std::vector<eng::GameObject*> pages = Pages(board, {"Menu", "Players"});

    eng::GameObject& menu = *pages[0];
    LobbyPanel& panel = menu.AddComponent<LobbyPanel>();
    panel.status = &Text(menu, "", {k_Left, 0.15f, 0.0f}, k_Body, UiColors::Ink);
    // Three columns from the left margin; the two switches for how the fight looks make a second row.
    constexpr Vec2 k_Wide{0.22f, 0.062f};
    // With these widths the columns run from -0.45 to -0.23, from -0.20 to -0.02 and from 0.01 to
    // 0.19, leaving 3 cm between them.
    constexpr Vec2 k_Narrow{0.18f, 0.062f};
    panel.leaveButton = &Button(menu, "Leave room", {-0.34f, 0.07f}, k_Wide, ButtonLook::Caution);
    panel.micButton = &Button(menu, "Mic on", {-0.11f, 0.07f}, k_Narrow);
    panel.cameraButton = &Button(menu, "Camera", {0.1f, 0.07f}, k_Narrow);
    panel.debugButton = &Button(menu, "Debug off", {-0.34f, -0.01f}, k_Wide);
    panel.goreButton = &Button(menu, "Gore on", {-0.11f, -0.01f}, k_Narrow);
    Text(menu, "Voices", {k_Left, -0.11f, 0.0f}, k_Body, UiColors::InkSoft);
    // The track runs from -0.22 to 0.12, and its value is anchored at 0.15.
    panel.voiceVolume = &Slider(menu, {-0.05f, -0.11f}, 0.34f);

    eng::GameObject& players = *pages[1];
    std::vector<RoomPlayersPanel::Row> rows;
    constexpr int k_Rows = 7;
    for (int i = 0; i < k_Rows; ++i) {
        const float y = 0.16f - 0.065f * static_cast<float>(i);
        // Each row has its own root at the row's height, and its parts all sit at y 0 within it.
        // The panel can then hide or show a player's whole row through `row.root`. The seven rows
        // run from 0.16 down to -0.23.
        eng::GameObject& root = Child(players, "Player " + std::to_string(i), {0.0f, y, 0.0f});
        RoomPlayersPanel::Row row;
        row.root = &root;
        UiPanel& light = MakePanel(root, "Talking", {0.016f, 0.016f}, {-0.43f, 0.0f, -k_UiLayerStep}, k_PlateOrder);
        // Half of the 16 mm side, which rounds the square into a dot.
        light.radius = 0.008f;
        light.border = 0.002f;
        light.pad = 0.002f;
        row.talking = &light;
        row.name = &Text(root, "", {-0.405f, 0.0f, 0.0f}, 0.024f, UiColors::Ink);
        row.mute = &Button(root, "Mute", {0.27f, 0.0f}, {0.12f, 0.052f});
        row.report = &Button(root, "Report", {0.405f, 0.0f}, {0.13f, 0.052f}, ButtonLook::Caution);
        rows.push_back(std::move(row));
    }
    RoomPlayersPanel& list = players.AddComponent<RoomPlayersPanel>();
    list.rows = std::move(rows);
    // Lies in the middle of the page, across the rows, so it is readable only while the rows there
    // are hidden.
    list.empty = &Text(players, "", {0.0f, 0.0f, 0.0f}, k_Body, UiColors::InkSoft, eng::TextAlign::Center);
    return board;
}

void BuildDisplayWeapons(eng::GameObject& at) {
    // Comes before the lookups below, since Has can find only templates that are already
    // registered.
    RegisterContentTemplates();
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    if (!catalog) return;
    // Centres the row on `at`: four weapons stand at -0.48, -0.16, 0.16 and 0.48. For a catalog
    // with no entries the unsigned size() - 1 wraps to a huge number, but the loop then never runs
    // and the result goes unused.
    const float first = -0.5f * k_RackSpacing * static_cast<float>(catalog->entries.size() - 1);
    float x = first;
    for (const CatalogEntry& entry : catalog->entries) {
        const std::string name = DisplayTemplate(entry.displayModel);
        // An entry with no display template is passed over, but x still advances, so its place
        // stays empty and the other weapons keep theirs.
        if (eng::Templates::Has(name)) {
            eng::Transform& rack = at.GetTransform();
            // Upright, grip down, as a weapon leans on a rack.
            eng::Templates::Instantiate(name, rack.TransformPoint({x, 0.0f, 0.0f}), rack.Rotation(), &rack);
        }
        x += k_RackSpacing;
    }
}

}  // namespace qm
