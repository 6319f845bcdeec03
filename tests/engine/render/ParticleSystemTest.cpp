// Particles: colour, size and sheet cell over life as drawn, one draw for thousands, stretching
// along the velocity, and the motion under gravity, drag and the emitter's rate and limits.

#include <fmt/format.h>

#include <vector>

#include "engine/math/Rotation.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"

namespace eng::test {
namespace {

using ParticleSystemTest = RenderTest;

// Emits particles with known values, steps the simulation by hand and compares the particle list
// or the drawn pixels with figures worked out on paper. MakeSystem and Still supply the starting
// point: a system whose emitter is silent and a particle with chosen looks. Simulate takes a time
// step, not an absolute age, so each check depends on the sum of the steps before it. Pixel checks
// use a square picture seen from 5 m, where one metre covers about 5.5 pixels.
constexpr int k_Size = 32;  // px

// With no material given, a plain "Particle" one is made. The reference belongs to the component
// on the new object, so callers keep using it without owning it.
ParticleSystem& MakeSystem(std::shared_ptr<Material> material = nullptr) {
    GameObject& object = GameObject::Create("Particles");
    ParticleSystem& system = object.AddComponent<ParticleSystem>();
    if (!material) material = Material::Create("Particle");
    system.SetMaterial(std::move(material));
    // With the rate at zero only Emit adds particles, so the counts and the use of index 0 below
    // stay predictable.
    system.Settings().rateOverTime = 0.0f;
    return system;
}

// Velocity is left at its default, and tests that need motion set it on the result. With the
// default lifetime of 1 s, a particle's age in seconds is also its fraction of life.
EmitParams Still(Vec3 at, Color color, float size, float lifetime = 1.0f) {
    EmitParams p;
    p.position = at;
    p.color = color;
    p.size = size;
    p.lifetime = lifetime;
    return p;
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheirCurvesOverLife) {
    ParticleSystem& system = MakeSystem();
    system.Settings().colorOverLifetime = Gradient::Between({1, 0, 0, 1}, {0, 0, 1, 1});
    system.Settings().sizeOverLifetime = Curve::Line(1.0f, 0.25f);
    ASSERT_TRUE(system.Emit(Still({0, 0, 0}, Color::White(), 2.0f)));
    Camera& camera = MakeCamera({0.0f, 0.0f, -5.0f}, k_Size);
    // Half the picture, 16 px, spans 5 m × tan 30° = 2.89 m at the particle's distance, so a metre
    // is about 5.54 px and the 2 m particle about 11 px wide.
    const float pixelsPerMetre = (k_Size * 0.5f) / (5.0f * std::tan(30.0f * k_DegToRad));

    struct Case {
        float age;
        Color32 centre;
        float width;  // m
    };
    // Width is the start size times the curve: at 0.5 the curve gives 0.625, and 2 × 0.625 = 1.25
    // m; at 0.9 it gives 0.325, hence 0.65 m.
    const Case cases[] = {
        {0.0f, {255, 0, 0, 255}, 2.0f},
        {0.5f, {128, 0, 128, 255}, 1.25f},  // colours blend as written, in their sRGB terms
        {0.9f, {26, 0, 230, 255}, 0.65f},
    };
    float aged = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // Only the difference from the previous case is simulated, so the cases must stay in
        // rising order of age.
        if (c.age > aged) system.Simulate(c.age - aged);
        aged = c.age;
        const Image image = Draw(camera);
        SavePicture(image, fmt::format("particle_life_{:.1f}", c.age));
        const Color32 centre = image.At(k_Size / 2, k_Size / 2);
        EXPECT_NEAR(centre.r, c.centre.r, 6);
        EXPECT_EQ(centre.g, 0);
        EXPECT_NEAR(centre.b, c.centre.b, 6);
        EXPECT_NEAR(static_cast<float>(LitInRow(image, k_Size / 2, 10)), c.width * pixelsPerMetre, 1.5f);
    }
    system.Simulate(0.2f);  // past its life
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_EQ(LitPixels(Draw(camera), 10), 0);
}

TEST_F(ParticleSystemTest, ThousandsOfParticlesAreOneDraw) {
    ParticleSystem& system = MakeSystem();
    system.Settings().maxParticles = 5000;
    Random random(7);
    // A lifetime of 10 s and no Simulate call mean that none expire, so only the limit can hold
    // the count at 5000. Each particle is a quad of two triangles, which gives the 10000 below.
    for (int i = 0; i < 6000; ++i) {
        system.Emit(Still(random.InsideUnitSphere(), {0.8f, 0.1f, 0.1f, 1.0f}, 0.05f, 10.0f));
    }
    EXPECT_EQ(system.ParticleCount(), 5000);  // the rest were refused
    Camera& camera = MakeCamera({0.0f, 0.0f, -5.0f}, k_Size);
    Draw(camera);
    EXPECT_EQ(camera.LastStats().drawCalls, 1);
    EXPECT_EQ(camera.LastStats().triangles, 10000);
}

TEST_F(ParticleSystemTest, AStretchedParticleIsDrawnOutAlongItsVelocity) {
    ParticleSystem& system = MakeSystem();
    system.Settings().renderMode = ParticleRenderMode::Stretched;
    system.Settings().velocityScale = 0.5f;  // s
    system.Settings().lengthScale = 1.0f;
    EmitParams p = Still({0, 0, 0}, Color::White(), 0.3f);
    p.velocity = {4.0f, 0.0f, 0.0f};  // 2 m of travel drawn, plus its size
    system.Emit(p);
    // A step this short moves the particle only 0.4 mm, so it is still centred when the middle row
    // and column are measured.
    system.Simulate(1e-4f);
    Camera& camera = MakeCamera({0.0f, 0.0f, -5.0f}, k_Size);
    const Image image = Draw(camera);
    SavePicture(image, "particle_stretched");
    const float pixelsPerMetre = (k_Size * 0.5f) / (5.0f * std::tan(30.0f * k_DegToRad));
    // Length is 4 m/s × 0.5 s + 0.3 m × 1 = 2.3 m, about 12.7 px. Across the motion 0.3 m is about
    // 1.7 px, so the tolerance still fails a column with nothing lit.
    EXPECT_NEAR(static_cast<float>(LitInRow(image, k_Size / 2)), 2.3f * pixelsPerMetre, 1.5f);
    EXPECT_NEAR(static_cast<float>(LitInColumn(image, k_Size / 2)), 0.3f * pixelsPerMetre, 1.5f);
}

TEST_F(ParticleSystemTest, TheSheetCellFollowsTheLife) {
    // Two cells side by side: red, then green.
    auto sheet = Texture2D::Create(2, 1);
    sheet->SetPixel(0, 0, {255, 0, 0, 255});
    sheet->SetPixel(1, 0, {0, 255, 0, 255});
    // Point sampling keeps the neighbouring cell's colour from bleeding in, which the exact colour
    // comparisons below rely on.
    sheet->SetFilter(FilterMode::Point);
    auto material = Material::Create("Particle");
    material->SetTexture("_BaseMap", sheet);
    material->SetVector("_SheetTiles", {2.0f, 1.0f, 0.0f, 0.0f});
    ParticleSystem& system = MakeSystem(material);
    // The column count is given both to the material and to the system, and the two must agree. At
    // age 0.25 the cell is floor(0.25 × 2) = 0, and at 0.75 it is floor(1.5) = 1.
    system.Settings().sheetColumns = 2;
    system.Emit(Still({0, 0, 0}, Color::White(), 2.0f));
    Camera& camera = MakeCamera({0.0f, 0.0f, -5.0f}, k_Size);
    system.Simulate(0.25f);
    EXPECT_EQ(system.SheetFrameOf(system.Particles()[0]), 0);
    EXPECT_EQ(Draw(camera).At(k_Size / 2, k_Size / 2), (Color32{255, 0, 0, 255}));
    system.Simulate(0.5f);
    EXPECT_EQ(system.SheetFrameOf(system.Particles()[0]), 1);
    EXPECT_EQ(Draw(camera).At(k_Size / 2, k_Size / 2), (Color32{0, 255, 0, 255}));
}

TEST_F(ParticleSystemTest, GravityAndDragMoveParticles) {
    ParticleSystem& system = MakeSystem();
    system.Settings().gravity = {0.0f, -9.81f, 0.0f};
    EmitParams p = Still({0, 0, 0}, Color::White(), 0.1f, 10.0f);
    p.velocity = {2.0f, 0.0f, 0.0f};
    system.Emit(p);
    // A hundred steps of 0.01 s leave the height about 0.049 m from the exact -4.905, on one side
    // or the other depending on whether velocity or position is updated first. The 0.06 tolerance
    // accepts both.
    for (int i = 0; i < 100; ++i) system.Simulate(0.01f);
    const Particle& fallen = system.Particles()[0];
    EXPECT_NEAR(fallen.position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(fallen.position.y, -0.5f * 9.81f, 0.06f);  // about half g t², stepped
    EXPECT_NEAR(fallen.velocity.y, -9.81f, 1e-3f);

    // Emptying the system makes the next particle index 0 again, and zero gravity leaves drag as
    // the only influence.
    system.Clear();
    system.Settings().gravity = Vec3(0.0f);
    system.Settings().drag = 2.0f;  // 1/s
    system.Emit(p);
    // Half a second at 2 per second must give a factor of e^-1, about 0.7358 m/s. Scaling by 1 -
    // 0.02 each step would give about 0.728 and miss the tolerance, so the decay has to be
    // exponential.
    for (int i = 0; i < 50; ++i) system.Simulate(0.01f);
    EXPECT_NEAR(system.Particles()[0].velocity.x, 2.0f * std::exp(-1.0f), 1e-3f);
}

TEST_F(ParticleSystemTest, TheEmitterKeepsItsRateAndItsLimit) {
    ParticleSystem& system = MakeSystem();
    ParticleSettings& s = system.Settings();
    s.rateOverTime = 40.0f;
    s.startLifetime = {10.0f, 10.0f};
    s.maxParticles = 30;
    s.shape = ParticleShape::Circle;
    s.shapeRadius = 0.5f;
    s.startSpeed = {1.0f, 1.0f};
    // Turned as a brazier turns its emitters, so that they point up.
    system.GetTransform().SetRotation(Euler(-90.0f, 0.0f, 0.0f));
    system.Play();
    // Each step is worth 40 × 0.02 = 0.8 of a particle, so the fraction must carry over between
    // steps; dropping it would emit nothing.
    for (int i = 0; i < 25; ++i) system.Simulate(0.02f);  // half a second: 20 particles
    EXPECT_EQ(system.ParticleCount(), 20);
    for (const Particle& p : system.Particles()) {
        // The rotation turns local +z into world +y, so the start speed shows up as upward
        // velocity and the circle lies in the xz plane.
        EXPECT_NEAR(p.velocity.y, 1.0f, 1e-4f);
        EXPECT_LE(std::hypot(p.position.x, p.position.z), 0.5f + 1e-4f);
    }
    // Another second would bring the total to 60, but the limit holds it at 30; with lives of 10 s
    // none has expired to make room.
    for (int i = 0; i < 50; ++i) system.Simulate(0.02f);
    EXPECT_EQ(system.ParticleCount(), 30);
    // Passing true also removes the living particles, and the step afterwards shows that the
    // emitter no longer runs.
    system.Stop(true);
    EXPECT_EQ(system.ParticleCount(), 0);
    system.Simulate(1.0f);
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, BadParticlesAreRefused) {
    ParticleSystem& system = MakeSystem();
    const float nan = std::nanf("");
    EmitParams p = Still({0, 0, 0}, Color::White(), 0.1f);
    // Each copy spoils one field of a particle that is itself accepted at the end, so a refusal
    // can only come from that field.
    EmitParams badPosition = p;
    badPosition.position.x = nan;
    EmitParams badLife = p;
    badLife.lifetime = 0.0f;
    EmitParams badSize = p;
    badSize.size = nan;
    EXPECT_FALSE(system.Emit(badPosition));
    EXPECT_FALSE(system.Emit(badLife));
    EXPECT_FALSE(system.Emit(badSize));
    EXPECT_TRUE(system.Emit(p));
    // A step that is not a number must leave the age at 0, as adding it would turn the age into
    // NaN.
    system.Simulate(nan);
    EXPECT_FLOAT_EQ(system.Particles()[0].age, 0.0f);
}

// Each system draws its own numbers, and a process reset starts them again: a case sees the same
// particles whatever ran before it.
TEST_F(ParticleSystemTest, AfterAResetTheSystemsDrawWhatTheyDrewFirst) {
    // Two systems of three particles each give six sizes, the first system's ahead of the
    // second's, so the halves can be compared.
    const auto sizes = [] {
        std::vector<float> drawn;
        for (int i = 0; i < 2; ++i) {
            ParticleSystem& system = MakeSystem();
            system.Settings().startSize = {0.1f, 1.0f};
            system.Emit(3);
            for (const Particle& p : system.Particles()) drawn.push_back(p.startSize);
        }
        return drawn;
    };
    const std::vector<float> first = sizes();
    ASSERT_EQ(first.size(), 6u);
    EXPECT_NE(std::vector<float>(first.begin(), first.begin() + 3), std::vector<float>(first.begin() + 3, first.end()));
    // Drawing again moves things on before the reset, so the exact match below shows that the
    // reset starts the numbers over.
    sizes();
    TearDown();  // as between two test cases
    SetUp();
    EXPECT_EQ(sizes(), first);
}

}  // namespace
}  // namespace eng::test
