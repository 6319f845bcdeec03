// World text: glyphs drawn where and as coloured as the tags say, a lone "<" drawn as it stands,
// every Latin-1 sign present, sizes in metres as promised, and no new layout for an unchanged text.

#include "engine/render/Font.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"
#include "engine/render/TextRenderer.h"

namespace eng::test {
namespace {

using TextRendererTest = RenderTest;

// Side in pixels given to MakeCamera, and the bound of both pixel loops in the colour test, so the
// picture must be at least this wide and this high.
constexpr int k_Size = 96;  // px

// Works out the font size from the wanted height of a line in metres. LineHeightPerSize is the
// height at size 1, so if it were 0.125, the default 0.5 m would give a size of 4.
TextRenderer& MakeText(std::string_view text, float lineHeight = 0.5f) {
    GameObject& object = GameObject::Create("Text");
    TextRenderer& label = object.AddComponent<TextRenderer>();
    label.SetFontSize(lineHeight / label.LineHeightPerSize());
    label.SetText(text);
    return label;
}

// Pixels of a picture by colour class. The classes exclude each other, so a pixel adds to one
// count at most.
struct Counts {
    int white = 0;
    int red = 0;
    int green = 0;
};

Counts Tally(const Image& image) {
    Counts counts;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color32 c = image.At(x, y);
            // Only nearly pure colours count. A glyph's half-covered edge pixel, say (128, 0, 0),
            // falls in no class, so the sums are a little below the area really drawn.
            if (c.r > 200 && c.g > 200 && c.b > 200) ++counts.white;
            if (c.r > 200 && c.g < 40 && c.b < 40) ++counts.red;
            if (c.g > 200 && c.r < 40 && c.b < 40) ++counts.green;
        }
    }
    return counts;
}

TEST_F(TextRendererTest, GlyphsAreDrawnInTheColoursTheTagsGive) {
    ASSERT_NE(Font::Default(), nullptr);
    MakeText("Ab <color=#ff0000>Cd</color> <color=green>Ef</color>");
    Camera& camera = MakeCamera({0.0f, 0.0f, -3.0f}, k_Size);
    const Image image = Draw(camera);
    SavePicture(image, "text_colours");
    const Counts counts = Tally(image);
    EXPECT_GT(counts.white, 20);
    EXPECT_GT(counts.red, 20);
    EXPECT_GT(counts.green, 20);
    // Reading order: white on the left, green on the right.
    int redLeft = k_Size;
    // The minima start past the last column and the maximum at the first, so the first match
    // replaces them. The counts checked above make sure that each colour has a match; without one,
    // a start value would be compared as if it were a place.
    int greenLeft = k_Size;
    int whiteRight = 0;
    for (int y = 0; y < k_Size; ++y) {
        for (int x = 0; x < k_Size; ++x) {
            const Color32 c = image.At(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) whiteRight = std::max(whiteRight, x);
            if (c.r > 200 && c.g < 40) redLeft = std::min(redLeft, x);
            if (c.g > 200 && c.r < 40) greenLeft = std::min(greenLeft, x);
        }
    }
    // White's rightmost pixel against red's leftmost, so the two words may not even overlap. Red
    // and green are compared by their left edges only.
    EXPECT_LT(whiteRight, redLeft);
    EXPECT_LT(redLeft, greenLeft);
}

TEST_F(TextRendererTest, TheLabelColourTintsTheWholeText) {
    TextRenderer& label = MakeText("Hello");
    label.SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    const int layouts = label.LayoutCount();
    Camera& camera = MakeCamera({0.0f, 0.0f, -3.0f}, k_Size);
    const Counts counts = Tally(Draw(camera));
    EXPECT_GT(counts.green, 30);
    // A glyph that missed the tint would keep the white that untagged text has by default.
    EXPECT_EQ(counts.white, 0);
    EXPECT_LE(label.LayoutCount(), layouts + 1);  // at most the first layout; no layout for a colour
}

// Draws each text with rich text on, then its plain twin with rich text off, through the same
// label and camera, so that the number of lit pixels differs only by what the tags did.
TEST_F(TextRendererTest, ALoneAngleBracketIsDrawnAndTagsAreNot) {
    Camera& camera = MakeCamera({0.0f, 0.0f, -3.0f}, k_Size);
    struct Case {
        const char* text;
        const char* plain;  // the same signs with rich text off
    };
    // In the first four the two texts are the same, since a bracket that opens no known tag stays
    // as text, "<nope>" included. The last two hold real tags, and their plain twins are what
    // remains without them.
    const Case cases[] = {
        {"<", "<"},           {"a < b", "a < b"},  {"1 > 0", "1 > 0"},
        {"<nope>", "<nope>"}, {"x<b>y</b>", "xy"}, {"<size=50%>q", "q"},
    };
    TextRenderer& label = MakeText("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Must be set again each time round, as the case before left it off.
        label.SetRichText(true);
        label.SetText(c.text);
        const Image rich = Draw(camera);
        if (std::string_view(c.text) == "<") SavePicture(rich, "text_lone_bracket");
        label.SetRichText(false);
        label.SetText(c.plain);
        const Image plain = Draw(camera);
        const int richLit = LitPixels(rich);
        const int plainLit = LitPixels(plain);
        // Two blank pictures would pass the equality below, so something must have been drawn.
        EXPECT_GT(richLit, 3);
        // One side is a string_view, so the characters are compared; two bare pointers would
        // compare addresses.
        if (std::string_view(c.text) == c.plain) {
            EXPECT_EQ(richLit, plainLit);
        } else if (std::string_view(c.text).find("<b>") != std::string_view::npos) {
            // The upper bound is what catches drawn tags: "<b>" and "</b>" would add seven signs
            // to the two of "xy".
            EXPECT_GT(richLit, plainLit);  // the bold y is heavier, and no tag was drawn
            EXPECT_LT(richLit, plainLit * 2);
        } else {
            // Half the height and width light about a quarter of the pixels, while a drawn
            // "<size=50%>" would add ten signs.
            EXPECT_LT(richLit, plainLit);  // a smaller q, no tag drawn
        }
    }
}

TEST_F(TextRendererTest, EveryLatinOneSignAndTheTypographicOnesArePresent) {
    std::shared_ptr<Font> font = Font::Default();
    ASSERT_NE(font, nullptr);
    // Held by value, so the many lookups that follow cannot alter what they are compared with.
    const FontGlyph stand = font->Glyph(U'?', false);
    std::vector<char32_t> signs = {0x00B7, 0x2026, 0x2013, 0x00B0, 0x2014, 0x2019};
    // Starts after 0xA0, the no-break space, which has nothing to show. This gives 94 signs, and
    // the six listed above make 100; two of those, 0xB7 and 0xB0, are simply tested twice.
    for (char32_t c = 0xA1; c <= 0xFF; ++c) {
        if (c != 0xAD) signs.push_back(c);  // the soft hyphen is invisible by design
    }
    for (bool bold : {false, true}) {
        for (char32_t c : signs) {
            SCOPED_TRACE(static_cast<uint32_t>(c));
            const FontGlyph& g = font->Glyph(c, bold);
            EXPECT_TRUE(g.visible);
            EXPECT_GT(g.advance, 0.0f);
            EXPECT_FALSE(g.uv == stand.uv);
        }
    }
    // Asked after all 200 lookups, 100 signs in two weights, so that an overflow in either weight
    // would show.
    EXPECT_EQ(font->Overflowed(), 0);
    // A sign the face lacks stands as a question mark.
    EXPECT_TRUE(font->Glyph(0x4E2D, false).uv == stand.uv);
}

TEST_F(TextRendererTest, SignsOfTheGameTextAreDrawn) {
    Camera& camera = MakeCamera({0.0f, 0.0f, -3.0f}, k_Size);
    TextRenderer& label = MakeText("");
    for (const char* sign : {"\u00B7", "\u2026", "\u2013", "\u00B0"}) {
        SCOPED_TRACE(sign);
        label.SetText(sign);
        // The bound is low because a middle dot covers very few pixels at this size.
        EXPECT_GT(LitPixels(Draw(camera)), 2);
    }
    label.SetText("12\u00B0 \u00B7 3\u20134 \u2026 \u00E9t\u00E9");
    SavePicture(Draw(camera), "text_signs");
}

TEST_F(TextRendererTest, OneLineIsAsTallAsTheSizeSays) {
    TextRenderer& label = MakeText("Mg", 0.3f);
    EXPECT_NEAR(label.TextSize().y, 0.3f, 1e-4f);
    EXPECT_EQ(label.LineCount(), 1);
    label.SetText("Mg\nMg\nMg");
    EXPECT_EQ(label.LineCount(), 3);
    const FontMetrics& m = *label.Metrics();
    const float gap = m.lineGap / (m.ascentLine - m.descentLine);
    // Three lines have two gaps between them and none after the last, which is why a single line
    // measures exactly 0.3. With a gap of 0.1 of the line height, the sum is 0.3 * 3.2 = 0.96 m.
    EXPECT_NEAR(label.TextSize().y, 0.3f * (3.0f + 2.0f * gap), 1e-4f);
    EXPECT_FALSE(label.SetFontSize(-1.0f));
    // NaN is tried apart from the negative size because every ordered comparison with it is false,
    // so a bare "size < 0" would let it through.
    EXPECT_FALSE(label.SetFontSize(std::nanf("")));
}

TEST_F(TextRendererTest, AnUnchangedTextIsNotLaidOutAgain) {
    TextRenderer& label = MakeText("Score 12");
    // Brings the first layout about before the count is read, so that the later differences come
    // from SetText alone.
    label.DrawMesh();
    const int layouts = label.LayoutCount();
    EXPECT_FALSE(label.SetText("Score 12"));
    label.DrawMesh();
    EXPECT_EQ(label.LayoutCount(), layouts);
    EXPECT_TRUE(label.SetText("Score 13"));
    label.DrawMesh();
    EXPECT_EQ(label.LayoutCount(), layouts + 1);
}

TEST_F(TextRendererTest, MalformedTextIsDrawnWithReplacementSigns) {
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one, so 0xC3 is replaced and "(" is
    // kept. 0xE2 0x82 is a three-byte sequence cut off by the end, and gives one replacement for
    // each of its bytes, hence five signs.
    const std::vector<RichChar> chars = ParseRichText("a\xC3\x28\xE2\x82", 1.0f);
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[0].code, U'a');
    EXPECT_EQ(chars[1].code, 0xFFFDu);
    EXPECT_EQ(chars[2].code, U'(');
    EXPECT_EQ(chars[3].code, 0xFFFDu);
    // Well-formed bytes still decode: 0xC2 0xB0 is (0x02 << 6) + 0x30 = 0xB0.
    EXPECT_EQ(ParseRichText("\xC2\xB0", 1.0f).front().code, 0xB0u);
}

TEST_F(TextRendererTest, TagsNestAndClose) {
    const std::vector<RichChar> chars =
        ParseRichText("a<color=red>b<size=200%><b>c</b></size>d</color>e<color=#00ff0080>f", 2.0f);
    // One entry for each letter from a to f, as the tags leave none of their own.
    ASSERT_EQ(chars.size(), 6u);
    EXPECT_EQ(chars[0].color, Color::White());
    EXPECT_EQ(chars[1].color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(chars[2].bold);
    // 200% of the base size 2. Closing the tag brings back 2 for the d, which stays red because
    // the colour was opened outside the size.
    EXPECT_FLOAT_EQ(chars[2].size, 4.0f);
    EXPECT_FALSE(chars[3].bold);
    EXPECT_FLOAT_EQ(chars[3].size, 2.0f);
    EXPECT_EQ(chars[3].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(chars[4].color, Color::White());
    // The last two of the eight hex digits are the alpha, 0x80 = 128. This tag is never closed and
    // holds to the end of the text.
    EXPECT_NEAR(chars[5].color.a, 128.0f / 255.0f, 1e-6f);
    // A closing tag with nothing open is no tag to draw either.
    EXPECT_EQ(ParseRichText("</b>x", 1.0f).size(), 1u);
    // Six and eight digits were accepted above; five digits, like an unknown name, give no colour.
    EXPECT_FALSE(ParseColor("#12345").has_value());
    EXPECT_FALSE(ParseColor("mauve").has_value());
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(TextRendererTest, LinesStackDownwardsWithBoldAndSizes) {
    GameObject& object = GameObject::Create("Board");
    TextRenderer& label = object.AddComponent<TextRenderer>();
    label.SetFontSize(0.22f / label.LineHeightPerSize());
    label.SetAlignment(TextAlign::Left);
    label.SetText(
        "<b>Quillmarch</b> \u00B7 <color=#e0b040>12\u00B0</color>\n<size=70%>Wins 3 \u2013 Losses 1\u2026</size>");
    GameObject& eye = GameObject::Create("Camera");
    eye.GetTransform().SetPosition({0.0f, 0.0f, -1.2f});
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetTarget(RenderTarget::Create(256, 128));
    camera.SetClear(ClearMode::SolidColor);
    camera.SetBackgroundColor({0.08f, 0.07f, 0.06f, 1.0f});
    camera.SetPostProcessing(false);
    camera.SetEnabled(false);
    const Image image = Draw(camera);
    SavePicture(image, "text_board");
    EXPECT_EQ(label.LineCount(), 2);
    // Two bands of lit rows with a gap between them, the first above the second.
    std::vector<int> bands;
    bool inBand = false;
    for (int y = 0; y < image.height; ++y) {
        // The background is not black here, so a row is not lit merely because its pixels differ
        // from black.
        const bool lit = LitInRow(image, y, 120) > 0;
        // Notes only the step from dark to lit. Lit rows 30 to 50 and 60 to 75 would give {30,
        // 60}; without a dark row between them there would be one band.
        if (lit && !inBand) bands.push_back(y);
        inBand = lit;
    }
    ASSERT_EQ(bands.size(), 2u);
    // In a picture 128 rows high, the first line must start above row 64 and the second below row
    // 56.
    EXPECT_LT(bands[0], image.height / 2);
    EXPECT_GT(bands[1], image.height / 2 - 8);
}

}  // namespace
}  // namespace eng::test
