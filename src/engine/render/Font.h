#pragma once
// A font for world text: glyph outlines turned into distance fields, packed into one texture, so
// text stays crisp at any size and distance. A regular and a bold face share the texture. Glyphs are
// made on first use; the Latin-1 signs and the common typographic ones (· … – — ° and the quotes)
// are made when the font loads, so ordinary text never changes the texture during play.
// Sizes inside the font are in pixels of its sampling size (`pointSize`).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "engine/math/Vector.h"

namespace eng {

class Material;
class Texture2D;

// The face's measures in pixels of the sampling size; the descent line is below the baseline, so
// negative. `scale` enlarges the whole font.
struct FontMetrics {
    float pointSize = 0.0f;
    float ascentLine = 0.0f;
    float descentLine = 0.0f;
    float lineGap = 0.0f;
    float scale = 1.0f;
};

struct FontGlyph {
    float advance = 0.0f;  // px to the next pen position
    Vec2 offset{0.0f};     // px from the pen to the quad's lower left corner
    Vec2 size{0.0f};       // px of the quad (distance margin included)
    Vec4 uv{0.0f};         // the quad's texture rectangle: u0, v0 (lower left), u1, v1
    bool visible = false;  // a space has an advance and nothing to draw
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The faces from two font files (bold may be empty: bold then uses the regular face); nothing,
    // with an error, when a file does not load.
    static std::shared_ptr<Font> Load(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                      int pointSize = 42);
    // DejaVu Sans from the system's fonts, loaded once; nothing when it is not installed.
    static std::shared_ptr<Font> Default();

    const FontMetrics& Metrics() const { return m_Metrics; }
    // The glyph of a sign in the face; a sign the face lacks is drawn as "?". Never null.
    const FontGlyph& Glyph(char32_t code, bool bold);
    float Kerning(char32_t left, char32_t right, bool bold) const;
    // The distance field texture: the edge of a glyph at 0.5, inside above. Glyphs made since the
    // last call are sent to it first.
    const std::shared_ptr<Texture2D>& Atlas();
    // How far the distance field reaches beyond the edge, px.
    float Spread() const { return static_cast<float>(m_Spread); }
    // A material on the "Text" shader with this font's texture, blended over what is behind.
    const std::shared_ptr<Material>& DefaultMaterial();
    // Glyphs that did not fit in the texture (drawn as nothing).
    int Overflowed() const { return m_Overflowed; }

private:
    struct Impl;
    Font();
    bool Make(char32_t code, bool bold, FontGlyph& out);

    std::unique_ptr<Impl> m_Impl;
    FontMetrics m_Metrics;
    std::unordered_map<uint64_t, FontGlyph> m_Glyphs;
    std::shared_ptr<Texture2D> m_Atlas;
    std::shared_ptr<Material> m_Material;
    int m_Spread = 6;
    int m_PenX = 0;
    int m_PenY = 0;
    int m_ShelfHeight = 0;
    int m_Overflowed = 0;
};

}  // namespace eng
