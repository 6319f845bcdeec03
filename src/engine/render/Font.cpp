/*
 * Loads a regular and an optional bold face through FreeType and keeps a distance field of each
 * sign in one shared texture. A lookup goes through the glyph cache; on a miss the sign is
 * rendered, packed into a pixel array in main memory and marked for upload. The array reaches the
 * texture only when the atlas is next asked for, so new glyphs show after that call. Packing fills
 * shelves from left to right and top to bottom, and no glyph is ever moved or removed.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

constexpr int k_AtlasSize = 1024;  // px each way
constexpr int k_Padding = 1;       // px between glyphs, so filtering never bleeds across
// Signs beyond Latin-1 that ordinary game text uses: dashes, quotes, the ellipsis, bullets, the
// euro and the replacement sign.
constexpr char32_t k_ExtraSigns[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                     0x2022, 0x2026, 0x2030, 0x20AC, 0x2122, 0xFFFD};

// The lowest bit holds the style and the code sits above it, so two different pairs cannot
// collide: bold A (0x41) gives 0x83, regular A gives 0x82.
uint64_t Key(char32_t code, bool bold) { return (static_cast<uint64_t>(code) << 1) | (bold ? 1u : 0u); }

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    std::vector<Color32> pixels;
    bool dirty = false;

    // The faces go before the library, because FT_Done_FreeType also frees the faces still open in
    // it and closing one afterwards would touch freed memory.
    ~Impl() {
        if (bold) FT_Done_Face(bold);
        if (regular) FT_Done_Face(regular);
        if (library) FT_Done_FreeType(library);
    }
    FT_Face Face(bool wantBold) const { return wantBold && bold ? bold : regular; }
};

Font::Font() : m_Impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; in the header the unique_ptr could not delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                 int pointSize) {
    // The constructor is private, so make_shared cannot reach it. An early return drops this
    // pointer, and the Impl destructor then frees what was opened so far.
    std::shared_ptr<Font> font(new Font());
    Impl& impl = *font->m_Impl;
    if (FT_Init_FreeType(&impl.library) != 0) {
        LogError("Font: the font library did not start");
        return nullptr;
    }
    // FreeType has one distance renderer for outlines and one for bitmaps; both get the reach that
    // Spread() reports, and they must have it before the first glyph is rendered.
    FT_Int spread = font->m_Spread;
    FT_Property_Set(impl.library, "sdf", "spread", &spread);
    FT_Property_Set(impl.library, "bsdf", "spread", &spread);
    if (FT_New_Face(impl.library, regular.string().c_str(), 0, &impl.regular) != 0) {
        LogError("Font: cannot load {}", regular.string());
        return nullptr;
    }
    if (!bold.empty() && FT_New_Face(impl.library, bold.string().c_str(), 0, &impl.bold) != 0) {
        LogError("Font: cannot load {}", bold.string());
        return nullptr;
    }
    pointSize = std::clamp(pointSize, 8, 128);
    // Glyphs are loaded at the face's current size, so this has to come before the first Glyph
    // call; without a bold file the second entry is null.
    for (FT_Face face : {impl.regular, impl.bold}) {
        if (face) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pointSize));
    }
    // FreeType gives these in 1/64 px. With a height of 50, an ascent of 39 and a descent of -10
    // px the gap is 50 - 39 - 10 = 1 px. Bold text uses the regular face's lines too.
    const FT_Size_Metrics& m = impl.regular->size->metrics;
    font->m_Metrics.pointSize = static_cast<float>(pointSize);
    font->m_Metrics.ascentLine = static_cast<float>(m.ascender) / 64.0f;
    font->m_Metrics.descentLine = static_cast<float>(m.descender) / 64.0f;
    font->m_Metrics.lineGap =
        std::max(static_cast<float>(m.height) / 64.0f - font->m_Metrics.ascentLine + font->m_Metrics.descentLine, 0.0f);
    // White with zero alpha: alpha alone carries the distance, and zero reads as far outside. Make
    // writes into this array, so it must have its full size before the glyph loops.
    impl.pixels.assign(static_cast<size_t>(k_AtlasSize) * k_AtlasSize, Color32{255, 255, 255, 0});
    font->m_Atlas = Texture2D::Create(k_AtlasSize, k_AtlasSize, false);
    font->m_Atlas->SetWrap(WrapMode::Clamp);
    font->m_Atlas->SetFilter(FilterMode::Bilinear);
    for (bool b : {false, true}) {
        for (char32_t c = 0x20; c <= 0xFF; ++c) {
            // 0x7F to 0x9F are control codes with nothing to draw.
            if (c < 0x7F || c >= 0xA0) font->Glyph(c, b);
        }
        for (char32_t c : k_ExtraSigns) font->Glyph(c, b);
    }
    font->Atlas();
    return font;
}

// Sends the whole pixel array when a glyph was added since the last call, so a batch of new glyphs
// costs one upload. The texture object stays the same, and a material holding it sees the new
// glyphs.
const std::shared_ptr<Texture2D>& Font::Atlas() {
    if (m_Impl->dirty) {
        m_Atlas->SetPixels(m_Impl->pixels);
        m_Impl->dirty = false;
    }
    return m_Atlas;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> s_Default;
    static bool s_Tried = false;
    // A failed load is remembered as well, so the files are tried only once per process.
    if (!s_Tried) {
        s_Tried = true;
        const std::filesystem::path folder = "/usr/share/fonts/truetype/dejavu";
        s_Default = Load(folder / "DejaVuSans.ttf", folder / "DejaVuSans-Bold.ttf");
    }
    return s_Default;
}

const FontGlyph& Font::Glyph(char32_t code, bool bold) {
    const uint64_t key = Key(code, bold);
    auto found = m_Glyphs.find(key);
    if (found != m_Glyphs.end()) return found->second;
    FontGlyph glyph;
    if (!Make(code, bold, glyph) && code != U'?') {
        // Not in the face: the question mark stands in for it.
        const FontGlyph stand = Glyph(U'?', bold);
        glyph = stand;
    }
    return m_Glyphs.emplace(key, glyph).first->second;
}

bool Font::Make(char32_t code, bool bold, FontGlyph& out) {
    FT_Face face = m_Impl->Face(bold);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (slot->outline.n_points == 0) return true;  // a space: nothing to draw
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0) return true;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    if (w <= 0 || h <= 0) return true;
    // Starts a new shelf when the row is full: at pen x 990 a glyph 40 px wide needs 990 + 40 + 1
    // = 1031 > 1024, so it goes to x 0, below the tallest glyph of the old shelf.
    if (m_PenX + w + k_Padding > k_AtlasSize) {
        m_PenX = 0;
        m_PenY += m_ShelfHeight + k_Padding;
        m_ShelfHeight = 0;
    }
    if (m_PenY + h + k_Padding > k_AtlasSize) {
        // Only the first overflow is logged, though each is counted. The pen stays where it is, so
        // a lower glyph may still fit later.
        if (m_Overflowed++ == 0) LogWarning("Font: the glyph texture is full; further signs are left out");
        return true;
    }
    // The texture's rows run from the top, as do the bitmap's.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < w; ++x) {
            m_Impl->pixels[static_cast<size_t>((m_PenY + y) * k_AtlasSize + m_PenX + x)].a = row[x];
        }
    }
    m_Impl->dirty = true;
    const float size = static_cast<float>(k_AtlasSize);
    out.visible = true;
    out.size = {static_cast<float>(w), static_cast<float>(h)};
    // From the baseline up to the bitmap's lower edge: a top of 36 px and a height of 42 px give
    // -6, the margin under a letter that stands on the baseline.
    out.offset = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top - h)};
    // v runs up from the bottom of the texture.
    out.uv = {static_cast<float>(m_PenX) / size, 1.0f - static_cast<float>(m_PenY + h) / size,
              static_cast<float>(m_PenX + w) / size, 1.0f - static_cast<float>(m_PenY) / size};
    // The pen moves only after the texture rectangle has been taken from its old position.
    m_PenX += w + k_Padding;
    m_ShelfHeight = std::max(m_ShelfHeight, h);
    return true;
}

// Pixels to add between two signs, often negative: a delta of -128 is -2 px. It is zero when the
// face has no kerning or the query fails.
float Font::Kerning(char32_t left, char32_t right, bool bold) const {
    FT_Face face = m_Impl->Face(bold);
    if (!FT_HAS_KERNING(face)) return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

const std::shared_ptr<Material>& Font::DefaultMaterial() {
    if (!m_Material) {
        m_Material = Material::Create("Text");
        m_Material->SetBlend(BlendMode::Alpha);
        m_Material->SetCull(CullMode::Off);
        // Set once, when the material is made; glyphs added later reach it only through another
        // call to Atlas().
        m_Material->SetTexture("_BaseMap", Atlas());
    }
    return m_Material;
}

}  // namespace eng
