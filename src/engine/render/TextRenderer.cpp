/*
 * Turns a string into a mesh of textured quads, one per visible glyph, centred on the object's
 * origin. Setters that affect the shape only mark the layout as dirty, and Layout runs when the
 * mesh, size or line count is next asked for. Layout parses the text into signs, places them along
 * a pen line by line, then shifts the lines for alignment and uploads the result. The overall
 * colour bypasses all this and travels in the property block.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/render/Font.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

// A font size unit is a tenth of a metre per em.
constexpr float k_MetresPerSizePerEm = 0.1f;

}  // namespace

TextRenderer::TextRenderer() : m_Mesh(Mesh::Create("Text")) {
    m_Mesh->MarkDynamic();
    SetCastShadows(false);
    SetReceiveShadows(false);
    SetFont(Font::Default());
    SetColor(Color::White());
}

TextRenderer::~TextRenderer() = default;

// The font's material is taken when there is none yet or when m_OwnMaterial says the present one
// came from a font. A null font leaves the material alone, and the next layout comes out empty.
void TextRenderer::SetFont(std::shared_ptr<Font> font) {
    m_Font = std::move(font);
    if (m_Font && (Materials().empty() || m_OwnMaterial)) {
        SetMaterial(m_Font->DefaultMaterial());
        m_OwnMaterial = true;
    }
    m_Dirty = true;
}

const FontMetrics* TextRenderer::Metrics() const { return m_Font ? &m_Font->Metrics() : nullptr; }

// Returns whether the text changed; an equal text keeps the present layout.
bool TextRenderer::SetText(std::string_view text) {
    if (text == m_Text) return false;
    m_Text = std::string(text);
    m_Dirty = true;
    return true;
}

void TextRenderer::SetColor(Color color) {
    // Boards set every colour on every refresh; an unchanged one touches nothing.
    if (color == m_Color && HasPropertyBlock()) return;
    // The present block is read first, so that other properties set on it survive. No layout is
    // needed, as the vertex colours come from the parsed signs and not from m_Color.
    m_Color = color;
    MaterialPropertyBlock block;
    GetPropertyBlock(block);
    block.SetColor("_BaseColor", color);
    SetPropertyBlock(block);
}

// Returns whether the size is usable, not whether it changed. NaN, infinite, zero and negative
// sizes are refused and the old size stays.
bool TextRenderer::SetFontSize(float size) {
    if (!IsFinite(size) || size <= 0.0f) return false;
    if (size != m_FontSize) m_Dirty = true;
    m_FontSize = size;
    return true;
}

void TextRenderer::SetRichText(bool rich) {
    if (rich != m_Rich) m_Dirty = true;
    m_Rich = rich;
}

void TextRenderer::SetAlignment(TextAlign align) {
    if (align != m_Align) m_Dirty = true;
    m_Align = align;
}

// Metres from ascent to descent for a font size of 1, without the line gap that Layout adds
// between baselines. With scale 1, ascent 80, descent -20 and point size 100 this is 100 / 100 *
// 0.1 = 0.1 m.
float TextRenderer::LineHeightPerSize() const {
    if (!m_Font) return 0.0f;
    const FontMetrics& m = m_Font->Metrics();
    return m.scale * (m.ascentLine - m.descentLine) / std::max(m.pointSize, 1.0f) * k_MetresPerSizePerEm;
}

Vec2 TextRenderer::TextSize() {
    if (m_Dirty) Layout();
    return m_Size;
}

int TextRenderer::LineCount() {
    if (m_Dirty) Layout();
    return m_Lines;
}

Mat4 TextRenderer::DrawMatrix() const { return GetTransform().LocalToWorld(); }

Bounds TextRenderer::WorldBounds() const { return m_Mesh->GetBounds().Transformed(DrawMatrix()); }

const Mesh* TextRenderer::DrawMesh() {
    if (m_Dirty) Layout();
    if (m_Font) m_Font->Atlas();  // glyphs made by this layout reach the texture
    return m_Positions.empty() ? nullptr : m_Mesh.get();
}

// Everything is emptied first, so that without a font the text has no mesh, no size and no lines.
void TextRenderer::Layout() {
    m_Dirty = false;
    ++m_Layouts;
    m_Positions.clear();
    m_UVs.clear();
    m_Colors.clear();
    m_Indices.clear();
    m_Mesh->Clear();
    m_Size = Vec2(0.0f);
    m_Lines = 0;
    if (!m_Font) return;
    const FontMetrics& metrics = m_Font->Metrics();
    // Metres per pixel of the font's sampling size, for a font size of 1.
    const float perPixel = metrics.scale * k_MetresPerSizePerEm / std::max(metrics.pointSize, 1.0f);
    const float lineStep = metrics.ascentLine - metrics.descentLine + metrics.lineGap;

    ParseRichText(m_Text, m_FontSize, m_Rich, m_Chars);

    // Lines first: each glyph is placed on its line's baseline, then the lines are shifted for the
    // alignment and the block centred on the origin.
    struct Line {
        size_t firstVertex = 0;
        float width = 0.0f;
        float tallest = 0.0f;  // font size of the largest sign, for the line's height
    };
    // There is one line from the start, so an empty text still counts as one line of the set font
    // size. Smaller signs do not lower that height, larger ones raise it.
    std::vector<Line> lines(1);
    lines.back().tallest = m_FontSize;
    float penX = 0.0f;
    float baseline = 0.0f;
    char32_t previous = 0;
    bool previousBold = false;
    for (size_t i = 0; i < m_Chars.size(); ++i) {
        const RichChar& c = m_Chars[i];
        if (c.code == U'\n') {
            lines.back().width = penX;
            // The drop depends on the largest sign of the line being ended. With a step of 120
            // pixels, 0.001 m per pixel and a largest size of 10, the baseline falls by 1.2 m.
            baseline -= lineStep * perPixel * lines.back().tallest;
            lines.push_back({m_Positions.size(), 0.0f, m_FontSize});
            penX = 0.0f;
            // Keeps the first sign of the new line from being kerned against the last sign of the
            // old one.
            previous = 0;
            continue;
        }
        // Skipped without touching the pen or `previous`, so "\r\n" breaks the line once.
        if (c.code == U'\r') continue;
        const float scale = perPixel * c.size;
        lines.back().tallest = std::max(lines.back().tallest, c.size);
        // Kerning applies only between neighbours of the same weight, and is added before the
        // glyph is placed.
        if (previous != 0 && previousBold == c.bold) penX += m_Font->Kerning(previous, c.code, c.bold) * scale;
        const FontGlyph& glyph = m_Font->Glyph(c.code, c.bold);
        // A sign without a visible glyph adds no quad but still moves the pen on below.
        if (glyph.visible) {
            const Vec2 lo{penX + glyph.offset.x * scale, baseline + glyph.offset.y * scale};
            const Vec2 hi = lo + glyph.size * scale;
            const auto base = static_cast<uint32_t>(m_Positions.size());
            // Corner order is low x and low y, high x and low y, low x and high y, then both high.
            // The texture coordinates and the indices below rely on it.
            m_Positions.push_back({lo.x, lo.y, 0.0f});
            m_Positions.push_back({hi.x, lo.y, 0.0f});
            m_Positions.push_back({lo.x, hi.y, 0.0f});
            m_Positions.push_back({hi.x, hi.y, 0.0f});
            m_UVs.push_back({glyph.uv.x, glyph.uv.y});
            m_UVs.push_back({glyph.uv.z, glyph.uv.y});
            m_UVs.push_back({glyph.uv.x, glyph.uv.w});
            m_UVs.push_back({glyph.uv.z, glyph.uv.w});
            const Color32 color = ToColor32(c.color);
            for (int k = 0; k < 4; ++k) m_Colors.push_back(color);
            // Front faces towards -z, where a reader stands.
            const uint32_t quad[6] = {base, base + 2, base + 1, base + 1, base + 2, base + 3};
            m_Indices.insert(m_Indices.end(), std::begin(quad), std::end(quad));
        }
        penX += glyph.advance * scale;
        previous = c.code;
        previousBold = c.bold;
    }
    lines.back().width = penX;

    // The block's height runs from the first line's ascent to the last line's descent.
    const float top = metrics.ascentLine * perPixel * lines.front().tallest;
    const float bottom = baseline + metrics.descentLine * perPixel * lines.back().tallest;
    float widest = 0.0f;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // Subtracting the middle centres the block: a top of 0.8 and a bottom of -0.2 give 0.3, so the
    // text then runs from 0.5 to -0.5.
    const float middle = (top + bottom) * 0.5f;
    for (size_t l = 0; l < lines.size(); ++l) {
        // A line owns the vertices up to the next line's first one; for a blank line the two are
        // equal and nothing moves.
        const size_t end = l + 1 < lines.size() ? lines[l + 1].firstVertex : m_Positions.size();
        float shift = 0.0f;
        // Lines start at x = 0 and are aligned within the widest. For a line of width 2 in a block
        // of width 4, left shifts by -2 (it spans -2 to 0), centre by -1 (-1 to 1) and right by 0
        // (0 to 2).
        switch (m_Align) {
            case TextAlign::Left:
                shift = -widest * 0.5f;
                break;
            case TextAlign::Center:
                shift = -lines[l].width * 0.5f;
                break;
            case TextAlign::Right:
                shift = widest * 0.5f - lines[l].width;
                break;
        }
        for (size_t v = lines[l].firstVertex; v < end; ++v) {
            m_Positions[v].x += shift;
            m_Positions[v].y -= middle;
        }
    }
    m_Size = {widest, top - bottom};
    m_Lines = static_cast<int>(lines.size());
    // Size and line count are already set, so a text of blanks alone still reports them while its
    // mesh stays empty.
    if (m_Positions.empty()) return;
    // Each quad takes four vertices, so 16383 quads (65532 vertices) still fit 16-bit indices and
    // 16384 quads (65536) switch to 32-bit ones.
    m_Mesh->SetIndexFormat(m_Positions.size() > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    m_Mesh->SetVertices(m_Positions);
    m_Mesh->SetUVs(m_UVs);
    m_Mesh->SetColors(m_Colors);
    m_Mesh->SetTriangles(m_Indices);
    m_Mesh->RecalculateBounds();
}

}  // namespace eng
