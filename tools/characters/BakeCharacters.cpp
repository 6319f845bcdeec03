// Bakes the generated characters into a source file of plain arrays, so that the program starts
// without meshing them. Usage: qm_bake_characters OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "content/characters/gen/CharacterBake.h"

namespace {

using namespace qm::chargen;

// Each array picks its own precision, so the format is only known at run time and fmt::runtime is
// needed to skip the compile-time check. The comma after the last value is legal in an
// initializer.
void Floats(std::ofstream& out, const std::string& name, const std::vector<float>& values, const char* format) {
    // Plain decimal literals: each is the nearest float to a value printed from a float.
    out << "const float " << name << "[] = {";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 12 == 0) out << "\n";
        out << fmt::format(fmt::runtime(format), values[i]) << ",";
    }
    out << "};\n";
}

template <class T>
void Integers(std::ofstream& out, const std::string& type, const std::string& name, const std::vector<T>& values) {
    out << "const " << type << " " << name << "[] = {";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 24 == 0) out << "\n";
        // Without the cast, a uint8_t would be streamed as a character rather than a number.
        out << static_cast<uint64_t>(values[i]) << ",";
    }
    out << "};\n";
}

// Flattens one part into arrays named from the prefix. The position count drives the loop, so
// normals, texture coordinates and weights must have an entry for each position. A vertex takes 3
// floats in Pos and Nrm, 2 in Uv, and 4 entries in Bone and Weight.
void WritePart(std::ofstream& out, const std::string& prefix, const BakedPartData& part) {
    std::vector<float> pos, nrm, uv, weight;
    std::vector<uint8_t> bones;
    for (size_t i = 0; i < part.pos.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            pos.push_back(part.pos[i][k]);
            nrm.push_back(part.nrm[i][k]);
        }
        uv.push_back(part.uv[i].x);
        uv.push_back(part.uv[i].y);
        for (int k = 0; k < 4; ++k) {
            bones.push_back(static_cast<uint8_t>(part.weights[i].bone[static_cast<size_t>(k)]));
            weight.push_back(part.weights[i].weight[static_cast<size_t>(k)]);
        }
    }
    // Starts holds one entry more than there are subs: subs of 6 and 9 indices give 0, 6, 15. Sub
    // k runs from starts[k] up to starts[k + 1], so the last entry is also the total index count.
    std::vector<uint32_t> starts{0};
    std::vector<uint32_t> indices;
    for (const auto& sub : part.subs) {
        indices.insert(indices.end(), sub.begin(), sub.end());
        starts.push_back(static_cast<uint32_t>(indices.size()));
    }
    Floats(out, prefix + "Pos", pos, "{:.7g}");
    Floats(out, prefix + "Nrm", nrm, "{:.5g}");
    Floats(out, prefix + "Uv", uv, "{:.5g}");
    Floats(out, prefix + "Weight", weight, "{:.6g}");
    Integers(out, "uint8_t", prefix + "Bone", bones);
    Integers(out, "uint32_t", prefix + "Start", starts);
    Integers(out, "uint32_t", prefix + "Index", indices);
}

// Gives the initializer that points at the arrays WritePart wrote under the same prefix, so both
// must use the same name endings. The order of the fields must match the mesh struct in the
// included header.
std::string MeshRecord(const std::string& prefix, const BakedPartData& part) {
    return fmt::format("{{{}, {}Pos, {}Nrm, {}Uv, {}Bone, {}Weight, {}, {}Start, {}Index}}", part.pos.size(), prefix,
                       prefix, prefix, prefix, prefix, part.subs.size(), prefix, prefix);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_bake_characters OUTPUT.cpp\n");
        return 2;
    }
    const std::string path = argv[1];
    // Written under a temporary name, so that a failed run does not leave a half-written file at
    // the output path.
    std::ofstream out(path + ".part");
    out << "// Made by the character baker from the character generator; not edited by hand.\n";
    out << "#include \"content/characters/BakedCharacters.h\"\n\nnamespace qm::baked {\nnamespace {\n\n";
    // Collected during the loop and written last, because the table refers to arrays that must be
    // declared before it.
    std::string records;
    // The figure number is also the index in the generated table, so the records must stay in this
    // order.
    for (int f = 0; f < 2; ++f) {
        BakeStats stats;
        const BakedCharacterData c = BakeCharacter(static_cast<Figure>(f), &stats);
        const CharacterRig& rig = c.rig;
        std::fprintf(stderr, "character %d: %zu + %zu vertices, %d fine triangles, %.2f s\n", f, c.body.pos.size(),
                     c.head.pos.size(), stats.fineTriangles, stats.seconds);
        const std::string p = f == 0 ? "k_Man" : "k_Woman";
        WritePart(out, p + "Body", c.body);
        WritePart(out, p + "Head", c.head);
        std::vector<float> bind;
        for (const Frame& frame : rig.skinRest) {
            // The inverse rest frame takes a vertex from model space into the bone's space.
            // Rotation is applied first, then translation.
            const Frame inv = frame.Inverse();
            const eng::Mat4 m = glm::translate(eng::Mat4(1.0f), inv.position) * glm::mat4_cast(inv.rotation);
            // Column by column, 16 floats a bone, so the translation lands in elements 12 to 14.
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row) bind.push_back(m[col][row]);
        }
        Floats(out, p + "Bind", bind, "{:.9g}");
        out << "const Finger " << p << "Fingers[] = {\n";
        for (const RigFinger& b : rig.fingers) {
            // The quaternion is written x, y, z, w, while GLM's own constructor takes w first.
            // Doubled braces print as single ones.
            out << fmt::format(
                "    {{\"{}\", {}, {}, {}, {{{:.9g}, {:.9g}, {:.9g}}}, {{{:.9g}, {:.9g}, {:.9g}, {:.9g}}}, {:.9g}}},\n",
                b.name, b.left ? "true" : "false", b.finger, b.segment, b.local.position.x, b.local.position.y,
                b.local.position.z, b.local.rotation.x, b.local.rotation.y, b.local.rotation.z, b.local.rotation.w,
                b.maxCurl);
        }
        out << "};\nconst Twist " << p << "Twists[] = {\n";
        for (const RigTwist& t : rig.twists)
            out << fmt::format("    {{\"{}\", {}, {:.9g}}},\n", t.name, static_cast<int>(t.bone), t.t);
        out << "};\nconst Face " << p << "Faces[] = {\n";
        for (const RigFace& x : rig.faces) {
            out << fmt::format(
                "    {{\"{}\", {{{:.9g}, {:.9g}, {:.9g}}}, {{{:.9g}, {:.9g}, {:.9g}}}, {}, {}, {}, {}, {}, {}, {}}},\n",
                x.name, x.localPosition.x, x.localPosition.y, x.localPosition.z, x.axis.x, x.axis.y, x.axis.z, x.open,
                x.close, x.wide, x.pain, x.raise, x.stretch, x.purse);
        }
        out << "};\n\n";
        // The arrays are passed by name with their lengths beside them, since a pointer does not
        // carry its size.
        records += fmt::format(
            "        {{{}, {}, {}, {}Bind, {}Fingers, {}, {}Twists, {}, {}Faces, {}, {{{}, {}, {}, {}}}}},\n",
            MeshRecord(p + "Body", c.body), MeshRecord(p + "Head", c.head), rig.SkinBoneCount(), p, p,
            rig.fingers.size(), p, rig.twists.size(), p, rig.faces.size(), c.skinTone[0], c.skinTone[1], c.skinTone[2],
            c.skinTone[3]);
    }
    // In the generated lookup, a figure other than 1 gives the first character, so the index stays
    // within the table.
    out << "}  // namespace\n\nconst Character& BakedCharacter(int figure) {\n    static const Character k_All[2] = {\n"
        << records << "    };\n    return k_All[figure == 1 ? 1 : 0];\n}\n\n}  // namespace qm::baked\n";
    // Closing flushes the last buffered text, so the test below also catches a late write error,
    // as well as a file that never opened.
    out.close();
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    // Moves the finished file into place only after the stream has closed without error.
    std::rename((path + ".part").c_str(), path.c_str());
    return 0;
}
