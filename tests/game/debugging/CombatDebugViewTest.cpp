// The combat debug view: the hit label's lines and colours, labels that expire into a pool and come
// back from it, the switch that puts them all away, the marks of hits, clashes and server sweeps as
// the debug lines receive them, and the colour scales.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// SetUp registers the label's template under this name, and MakeView hands the same name to the
// view.
constexpr const char* k_Label = "test-hit-label";
constexpr double k_Frame = 1.0 / 90.0;  // s

// A slash to the torso whose figures fall between printed digits, so the label tests also pin the
// rounding: 61.6 J prints as 62, 0.876 as 0.88 and 4.04 cm as 4.0. The penetration runs along +z,
// against the normal, so the lines drawn for the two leave the point on opposite sides.
HitReport Report(float damage) {
    HitReport r;
    r.point = {1.0f, 1.5f, 2.0f};
    r.normal = {0.0f, 0.0f, -1.0f};
    r.penetrationDir = {0.0f, 0.0f, 1.0f};
    r.impactType = static_cast<uint8_t>(ImpactType::Slash);
    r.region = static_cast<uint8_t>(RegionType::Torso);
    r.contactSpeed = 7.25f;
    r.energy = 61.6f;
    r.alignment = 0.876f;
    r.depthCm = 4.04f;
    r.pathDepthCm = 6.54f;
    r.energyDepthCm = 5.0f;
    r.damage = damage;
    return r;
}

// Splits at line breaks and returns at least one line, even for empty text. A break at the end of
// the text adds an empty last line, so a label with a stray one would fail the comparison.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// The view's switch is static and some tests end with it on. The reset at both ends gives the next
// test a view that is off, which the test of the configured start asserts.
class CombatDebugViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Application::StartUp();
        // Registered before a view exists, because a hit creates its label from this template as
        // soon as it is added.
        eng::Templates::Register(k_Label, [](eng::GameObject& root) {
            root.AddComponent<eng::TextRenderer>();
            root.AddComponent<WorldText>();
        });
    }
    void TearDown() override { eng::ResetProcessState(); }

    static CombatDebugView& MakeView(bool withTemplate = true) {
        eng::GameObject& object = eng::GameObject::Create("DebugView");
        // As the scene places them: the view draws before the lines gather the frame.
        CombatDebugView& view = object.AddComponent<CombatDebugView>();
        // Without this name the view still marks hits but has no label to show.
        if (withTemplate) view.labelTemplate.name = k_Label;
        object.AddComponent<DebugLines>().material = eng::Material::Create("Unlit");
        return view;
    }
    static void On() {
        // Toggle flips the switch, so a bare call would turn off a view that is already on.
        if (!CombatDebugView::Enabled()) CombatDebugView::Toggle();
    }
    // The colours of the lines drawn in the last frame, one per line.
    static std::vector<eng::Color32> DrawnColors() {
        // The mesh holds what was gathered in the last frame, so a test must step a frame after
        // adding marks and before reading them here.
        const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
        std::vector<eng::Color32> colours;
        // Colours are stored per vertex and a line has two, so every second entry stands for one
        // line.
        for (size_t i = 0; i < mesh.Colors().size(); i += 2) colours.push_back(mesh.Colors()[i]);
        return colours;
    }
    static int Count(const std::vector<eng::Color32>& colours, eng::Color c) {
        // The mesh keeps colours as bytes. Converting the wanted colour in the same way allows an
        // exact comparison.
        const eng::Color32 bytes = eng::ToColor32(c);
        return static_cast<int>(std::count(colours.begin(), colours.end(), bytes));
    }
};

TEST(CombatDebugText, TheLabelNamesTheWoundsNumbersLineByLine) {
    struct Case {
        const char* name;
        HitReport r;
        std::vector<std::string> lines;
    };
    // With no organs hit and no bleeding, the label drops the organ line and the bleed figure
    // instead of printing them empty.
    HitReport slight = Report(0.5f);
    HitReport blocked = Report(12.0f);
    // A blocked hit ends in BLOCKED and shows neither its damage of 12 nor its bleeding, although
    // both are set.
    blocked.blocked = true;
    blocked.bleedRate = 2.0f;
    HitReport lethal = Report(45.04f);
    lethal.impactType = static_cast<uint8_t>(ImpactType::Thrust);
    lethal.region = static_cast<uint8_t>(RegionType::Neck);
    lethal.organMask = (1u << static_cast<int>(OrganType::NeckArtery)) | (1u << static_cast<int>(OrganType::Trachea)) |
                       (1u << 15);  // a bit past the last organ names nothing
    // Printed with two decimals as 3.46, whereas the damage of 45.04 has one and becomes 45.0.
    lethal.bleedRate = 3.456f;
    lethal.killed = true;
    // Bytes from a report that name no impact type and no region print as their numbers.
    HitReport strange = Report(2.0f);
    strange.impactType = 7;
    strange.region = 200;
    const std::vector<Case> cases = {
        {"slight",
         slight,
         {"Slash Torso", "7.2 m/s  E 62 J  align 0.88", "pen 4.0 cm (path 6.5 / energy 5.0)", "DMG 0.5"}},
        {"blocked",
         blocked,
         {"Slash Torso", "7.2 m/s  E 62 J  align 0.88", "pen 4.0 cm (path 6.5 / energy 5.0)", "BLOCKED"}},
        {"lethal",
         lethal,
         {"Thrust Neck", "7.2 m/s  E 62 J  align 0.88", "pen 4.0 cm (path 6.5 / energy 5.0)",
          "organs: NeckArtery Trachea", "DMG 45.0  bleed 3.46/s  KILL"}},
        {"strange", strange, {"7 200", "7.2 m/s  E 62 J  align 0.88", "pen 4.0 cm (path 6.5 / energy 5.0)", "DMG 2.0"}},
    };
    // One string serves all the cases and starts out filled, so LabelText has to replace its
    // content. If it appended, or left a tail behind, the four lines after the lethal case's five
    // would not match.
    std::string text = "left over from the last label";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatDebugView::LabelText(c.r, text);
        EXPECT_EQ(Lines(text), c.lines);
    }
}

TEST(CombatDebugText, ColoursFollowDamageSpeedAndBlocking) {
    const eng::Color white{1, 1, 1, 1};
    // Blocking comes before damage: 30 would otherwise colour the hit by its strength.
    HitReport blocked = Report(30.0f);
    blocked.blocked = true;
    EXPECT_EQ(CombatDebugView::LabelColor(blocked), CombatDebugView::k_Cyan);
    EXPECT_EQ(CombatDebugView::LabelColor(Report(1.0f)), white);
    // White begins at a damage of exactly 1, and anything below it is grey.
    EXPECT_EQ(CombatDebugView::LabelColor(Report(0.99f)), CombatDebugView::k_Grey);
    EXPECT_EQ(CombatDebugView::HitColor(blocked), CombatDebugView::k_Cyan);

    struct Heat {
        float speed;
        eng::Color32 colour;
    };
    // Below 1.5 m/s grey; from there yellow, through orange, to red at 12 m/s and beyond.
    for (const Heat& h :
         {Heat{1.49f, {128, 128, 128, 153}}, Heat{1.5f, {255, 235, 4, 255}}, Heat{6.75f, {255, 118, 2, 255}},
          Heat{12.0f, {255, 0, 0, 255}}, Heat{40.0f, {255, 0, 0, 255}}}) {
        SCOPED_TRACE(h.speed);
        // The middle speed, 6.75 m/s, is halfway from 1.5 to 12, so green falls from 235 to 117.5,
        // rounded to 118, and blue from 4 to 2. Below the threshold the alpha is 153, so slow
        // trails are also partly transparent.
        EXPECT_EQ(eng::ToColor32(CombatDebugView::TrailColor(h.speed)), h.colour);
    }
    // Hits use the same yellow to red scale, but by damage: 0 is yellow and 40 is fully red.
    EXPECT_EQ(eng::ToColor32(CombatDebugView::HitColor(Report(40.0f))), (eng::Color32{255, 0, 0, 255}));
    EXPECT_EQ(eng::ToColor32(CombatDebugView::HitColor(Report(0.0f))), (eng::Color32{255, 235, 4, 255}));

    // Regions take their colours in turn: head yellow, neck orange, torso blue, arm green, leg lilac.
    EXPECT_EQ(CombatDebugView::RegionColor(RegionType::Head), CombatDebugView::s_RegionColors[0]);
    // The colours are indexed by the region's value, so a new order of regions needs the same
    // order in the colour array.
    EXPECT_EQ(CombatDebugView::RegionColor(RegionType::Leg), CombatDebugView::s_RegionColors[4]);
}

TEST_F(CombatDebugViewTest, AHitIsLabelledAboveItsPointUntilItsTimeIsUpAndTheLabelIsReused) {
    CombatDebugView& view = MakeView();
    CombatDebugView::Toggle();
    ASSERT_TRUE(CombatDebugView::Enabled());
    view.AddHit(Report(0.5f));
    // The hit and its label exist as soon as AddHit returns, before a frame has run.
    ASSERT_EQ(view.Hits().size(), 1u);
    WorldText* label = view.Hits()[0].label.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Object().Layer(), Layers::DebugViz);
    // As a child of the view, the label sits under the view's object, yet its world position must
    // still follow the hit.
    EXPECT_EQ(label->GetTransform().Parent(), &view.GetTransform());
    // The label stands 0.12 above the hit: 1.5 + 0.12 = 1.62.
    EXPECT_LT(eng::Distance(label->GetTransform().Position(), eng::Vec3(1.0f, 1.62f, 2.0f)), 1e-5f);
    EXPECT_EQ(Lines(label->Text()).back(), "DMG 0.5");
    EXPECT_EQ(label->GetComponent<eng::TextRenderer>()->GetColor(), CombatDebugView::k_Grey);

    // Shown for the 6 s of game time, then put away.
    for (double t = 0.0; t < 5.9; t += k_Frame) eng::Application::StepFrame(k_Frame);
    EXPECT_EQ(view.Hits().size(), 1u);
    EXPECT_TRUE(label->Object().ActiveSelf());
    for (double t = 0.0; t < 0.2; t += k_Frame) eng::Application::StepFrame(k_Frame);
    EXPECT_TRUE(view.Hits().empty());
    // An expired label is switched off and kept, not destroyed, so this pointer stays valid and
    // can be compared with the next hit's label.
    EXPECT_FALSE(label->Object().ActiveSelf());
    EXPECT_EQ(view.PooledLabels(), 1u);

    // The next hit takes the pooled label back, with its own text and colour.
    HitReport blocked = Report(9.0f);
    blocked.blocked = true;
    view.AddHit(blocked);
    ASSERT_EQ(view.Hits().size(), 1u);
    EXPECT_EQ(view.Hits()[0].label.Get(), label);
    EXPECT_TRUE(label->Object().ActiveSelf());
    EXPECT_EQ(view.PooledLabels(), 0u);
    // A reused label must show nothing of its former hit, so both the text and the colour are
    // checked again.
    EXPECT_EQ(Lines(label->Text()).back(), "BLOCKED");
    EXPECT_EQ(label->GetComponent<eng::TextRenderer>()->GetColor(), CombatDebugView::k_Cyan);
}

TEST_F(CombatDebugViewTest, SwitchingOffHidesEveryLabelAndHitsWhileOffAreNotKept) {
    CombatDebugView& view = MakeView();
    // Capturing starts before the first switch, so both log messages are caught.
    eng::LogCapture log;
    CombatDebugView::Toggle();
    view.AddHit(Report(3.0f));
    view.AddHit(Report(20.0f));
    ASSERT_EQ(view.Hits().size(), 2u);
    // Taken before the view is switched off, since that empties the list of hits.
    WorldText* first = view.Hits()[0].label.Get();
    WorldText* second = view.Hits()[1].label.Get();
    ASSERT_NE(first, second);

    CombatDebugView::Toggle();
    EXPECT_TRUE(view.Hits().empty());
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_FALSE(second->Object().ActiveSelf());
    EXPECT_EQ(view.PooledLabels(), 2u);
    EXPECT_TRUE(log.Contains("[Quillmarch] Debug view ON"));
    EXPECT_TRUE(log.Contains("[Quillmarch] Debug view OFF"));

    // With the view off, hits, clashes and sweeps are dropped on arrival. The timed lines are
    // counted at once and the drawn ones after a frame, so a mark that was merely delayed would
    // show up too.
    view.AddHit(Report(3.0f));
    ClashReport clash;
    view.AddClash(clash);
    const CombatSimulation::DebugSweep sweep{{0, 0, 0}, {0, 1, 0}, 1};
    view.AddServerSweeps(std::span(&sweep, 1));
    EXPECT_TRUE(view.Hits().empty());
    EXPECT_EQ(DebugLines::Instance()->TimedCount(), 0);
    eng::Application::StepFrame(k_Frame);
    EXPECT_TRUE(DrawnColors().empty());
}

TEST_F(CombatDebugViewTest, WithoutATemplateHitsAreMarkedButNotLabelled) {
    CombatDebugView& view = MakeView(false);
    On();
    HitReport lethal = Report(40.0f);
    lethal.killed = true;
    view.AddHit(lethal);
    // The hit is kept without a label, so code that walks the hits must allow for a null one.
    ASSERT_EQ(view.Hits().size(), 1u);
    EXPECT_EQ(view.Hits()[0].label.Get(), nullptr);
    eng::Application::StepFrame(k_Frame);

    // A cross of three lines in pure red, a green normal, the red depth and the pale path beyond.
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    // Six lines of two vertices: three for the cross, then the normal, the depth and the path. The
    // vertex indices below rely on this order.
    ASSERT_EQ(mesh.VertexCount(), 12);
    const std::vector<eng::Color32> colours = DrawnColors();
    // The cross gives three red lines and the depth line, drawn in the same red, is the fourth.
    EXPECT_EQ(Count(colours, {1, 0, 0, 1}), 4);
    EXPECT_EQ(Count(colours, CombatDebugView::k_HitNormalColor), 1);
    EXPECT_EQ(Count(colours, CombatDebugView::k_HitPath), 1);
    const eng::Vec3 p = lethal.point;
    EXPECT_LT(eng::Distance(mesh.Vertices()[0], p - eng::k_Right * 0.03f), 1e-5f);
    EXPECT_LT(eng::Distance(mesh.Vertices()[7], p + eng::Vec3(0, 0, -0.1f)), 1e-5f);
    // The report's depths are in centimetres and the lines in metres, so 4.04 cm ends at 0.0404.
    // The path line starts there and runs on to 0.0654, so the two meet without overlapping.
    EXPECT_LT(eng::Distance(mesh.Vertices()[9], p + eng::Vec3(0, 0, 0.0404f)), 1e-5f);
    EXPECT_LT(eng::Distance(mesh.Vertices()[10], p + eng::Vec3(0, 0, 0.0404f)), 1e-5f);
    EXPECT_LT(eng::Distance(mesh.Vertices()[11], p + eng::Vec3(0, 0, 0.0654f)), 1e-5f);
}

TEST_F(CombatDebugViewTest, ClashesAndSweepsLastTheirTimeInTheirColours) {
    CombatDebugView& view = MakeView();
    On();
    ClashReport parry;
    parry.point = {0.0f, 1.0f, 0.0f};
    parry.normal = {1.0f, 0.0f, 0.0f};
    parry.parry = true;
    ClashReport plain = parry;
    plain.parry = false;
    plain.point = {2.0f, 1.0f, 0.0f};
    view.AddClash(parry);
    view.AddClash(plain);
    // One sweep for each of the three results, set apart along z.
    const std::vector<CombatSimulation::DebugSweep> sweeps = {
        {{0, 0, 0}, {0, 1, 0}, 0}, {{0, 0, 1}, {0, 1, 1}, 1}, {{0, 0, 2}, {0, 1, 2}, 2}};
    view.AddServerSweeps(sweeps);
    eng::Application::StepFrame(k_Frame);

    std::vector<eng::Color32> colours = DrawnColors();
    // Three lines for the parry's cross; its normal is cyan and counted below.
    EXPECT_EQ(Count(colours, CombatDebugView::k_Magenta), 3);
    EXPECT_EQ(Count(colours, CombatDebugView::k_Cyan), 5);  // the plain cross and both normals
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepMiss), 1);
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepContact), 1);
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepClash), 1);
    // The parry's cross is twice the size of the plain clash's.
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    // The vertex farthest from the clash point gives the length of a cross arm.
    float parryArm = 0.0f;
    float plainArm = 0.0f;
    for (size_t i = 0; i < mesh.Colors().size(); ++i) {
        const eng::Vec3 v = mesh.Vertices()[i];
        if (mesh.Colors()[i] == eng::ToColor32(CombatDebugView::k_Magenta)) {
            parryArm = std::max(parryArm, eng::Distance(v, parry.point));
        }
        // The plain clash's cross, not its longer normal.
        if (mesh.Colors()[i] == eng::ToColor32(CombatDebugView::k_Cyan) && eng::Distance(v, plain.point) < 0.1f) {
            plainArm = std::max(plainArm, eng::Distance(v, plain.point));
        }
    }
    EXPECT_NEAR(parryArm, 0.08f, 1e-5f);
    EXPECT_NEAR(plainArm, 0.04f, 1e-5f);

    // A miss is gone after a quarter of a second; contacts after 1.5 s; clashes after 2 s.
    for (double t = 0.0; t < 0.35; t += k_Frame) eng::Application::StepFrame(k_Frame);
    colours = DrawnColors();
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepMiss), 0);
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepContact), 1);
    // About 1.67 s have now passed since the marks were made. That is beyond the 1.5 s of a sweep
    // that met something, whether a body or a blade, but short of the 2 s that the clash marks
    // last.
    for (double t = 0.0; t < 1.3; t += k_Frame) eng::Application::StepFrame(k_Frame);
    colours = DrawnColors();
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepContact), 0);
    EXPECT_EQ(Count(colours, CombatDebugView::k_SweepClash), 0);
    EXPECT_EQ(Count(colours, CombatDebugView::k_Magenta), 3);
    // This brings the total to about 2.17 s, past the longest of the lifetimes.
    for (double t = 0.0; t < 0.5; t += k_Frame) eng::Application::StepFrame(k_Frame);
    EXPECT_TRUE(DrawnColors().empty());
}

TEST_F(CombatDebugViewTest, TheConfigurationCanStartItSwitchedOn) {
    GameConfig config = GameConfig::CreateDefault();
    config.debugViewOnStart = true;
    // Set before the view is made, since the view must already be on when MakeView returns, with
    // no frame run in between.
    GameConfig::SetInstance(config);
    ASSERT_FALSE(CombatDebugView::Enabled());
    CombatDebugView& view = MakeView();
    EXPECT_TRUE(CombatDebugView::Enabled());
    EXPECT_EQ(CombatDebugView::Instance(), &view);
    eng::Scene::Destroy(view.Object());
    // The instance is checked after a full frame, by which time the destroyed view must have
    // withdrawn itself and left no dangling pointer.
    eng::Application::StepFrame(k_Frame);
    EXPECT_EQ(CombatDebugView::Instance(), nullptr);
}

}  // namespace
}  // namespace qm
