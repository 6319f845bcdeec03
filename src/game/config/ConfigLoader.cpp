// The only reader of the JSON library in the rules: the asset is read here, through each
// settings struct's Visit, so every setting is named once.

#include "game/config/ConfigLoader.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

#include "engine/system/Log.h"

namespace qm {

namespace {

using Json = nlohmann::json;

// How many values each enumeration of the asset has; a larger integer is an error rather than
// an index past the end of a table.
template <class T>
struct EnumCount;
template <>
struct EnumCount<Bone> : std::integral_constant<int, k_BoneCount> {};
template <>
struct EnumCount<RegionType> : std::integral_constant<int, k_RegionCount> {};
template <>
struct EnumCount<OrganType> : std::integral_constant<int, k_OrganCount> {};
template <>
struct EnumCount<OrganConsequence> : std::integral_constant<int, 2> {};
template <>
struct EnumCount<ItemKind> : std::integral_constant<int, 9> {};
template <>
struct EnumCount<HolsterStyle> : std::integral_constant<int, 3> {};
template <>
struct EnumCount<GripMode> : std::integral_constant<int, 2> {};
template <>
struct EnumCount<ShapeKind> : std::integral_constant<int, 3> {};

// A visitor that ignores its fields. Record names it only inside a requires expression, which is
// checked but never run.
struct Probe {
    template <class F>
    void operator()(const char*, F&) {}
};

// True for a type whose Visit accepts a visitor. It selects the Read overload for settings
// structs, while ShapeDef has its own overload that goes through the free function VisitShape.
template <class T>
concept Record = requires(T& record, Probe& probe) {
    record.Visit(probe);
};

// An empty path means the root, so "" with "avatar" gives "avatar" without a leading dot, and
// "net" with "port" gives "net.port".
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string Index(const std::string& path, size_t index) { return fmt::format("{}[{}]", path, index); }

class ObjectVisitor;

// Reads one value of the asset into a field, or records the first problem and reads no more.
class Reader {
public:
    // The file name is kept as a view, so its text must outlive the reader.
    Reader(std::string_view fileName, bool warnUnknown) : m_FileName(fileName), m_WarnUnknown(warnUnknown) {}

    const std::string& Error() const { return m_Error; }
    bool Failed() const { return !m_Error.empty(); }
    bool WarnsUnknown() const { return m_WarnUnknown; }
    std::string_view FileName() const { return m_FileName; }

    // Later calls leave the first message in place. A non-empty message is also the failure flag,
    // which makes every step after it stop or discard its result.
    void Fail(const std::string& path, std::string_view problem) {
        if (Failed()) return;
        m_Error = path.empty() ? fmt::format("{}: {}", m_FileName, problem)
                               : fmt::format("{}: {}: {}", m_FileName, path, problem);
    }

    void Read(const Json& json, const std::string& path, bool& out) {
        if (!json.is_boolean()) return Fail(path, "expected true or false");
        out = json.get<bool>();
    }

    void Read(const Json& json, const std::string& path, float& out) {
        if (!json.is_number()) return Fail(path, "expected a number");
        const double value = json.get<double>();
        // The range is checked before the cast, since converting a double beyond float's range is
        // undefined: 1e39 is refused here.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            return Fail(path, "number out of range");
        }
        out = static_cast<float>(value);
    }

    void Read(const Json& json, const std::string& path, std::string& out) {
        if (!json.is_string()) return Fail(path, "expected a string");
        out = json.get<std::string>();
    }

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Read(const Json& json, const std::string& path,
                                                                          T& out) {
        // The lower bound is held as signed and the upper as unsigned 64-bit, so the two together
        // fit the limits of any integer type up to 64 bits.
        constexpr auto k_Min = static_cast<int64_t>(std::numeric_limits<T>::min());
        constexpr auto k_Max = static_cast<uint64_t>(std::numeric_limits<T>::max());
        // A number written with a fraction or exponent, such as 3.0, is stored as floating point
        // and refused here.
        if (!json.is_number_integer()) return Fail(path, "expected an integer");
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // form needs only one bound. For a uint16_t, 70000 fails against 65535 and -1 fails
        // against 0.
        const bool inRange = json.is_number_unsigned() ? json.get<uint64_t>() <= k_Max : json.get<int64_t>() >= k_Min;
        if (!inRange) return Fail(path, fmt::format("expected an integer from {} to {}", k_Min, k_Max));
        out = json.is_number_unsigned() ? static_cast<T>(json.get<uint64_t>()) : static_cast<T>(json.get<int64_t>());
    }

    template <class T>
    requires std::is_enum_v<T>
    void Read(const Json& json, const std::string& path, T& out) {
        constexpr int k_Count = EnumCount<T>::value;
        // The unsigned form is compared as unsigned, so a huge value can't turn negative and pass.
        // With a count of 3, the integers 0 to 2 are accepted and 3 is refused.
        const bool valid = json.is_number_integer() &&
                           (json.is_number_unsigned() ? json.get<uint64_t>() < static_cast<uint64_t>(k_Count)
                                                      : json.get<int64_t>() >= 0 && json.get<int64_t>() < k_Count);
        if (!valid) return Fail(path, fmt::format("expected an integer from 0 to {}", k_Count - 1));
        out = static_cast<T>(json.get<int64_t>());
    }

    template <glm::length_t N>
    void Read(const Json& json, const std::string& path, glm::vec<N, float, glm::defaultp>& out) {
        bool valid = json.is_array() && json.size() == static_cast<size_t>(N);
        // Checking every element first lets a wrong size or type be reported against the whole
        // array; the reads below can then fail only on range, naming the element.
        for (size_t i = 0; valid && i < json.size(); ++i) valid = json[i].is_number();
        if (!valid) return Fail(path, fmt::format("expected an array of {} numbers", N));
        // The components go into a copy, so a failure partway leaves the field untouched.
        glm::vec<N, float, glm::defaultp> value = out;
        for (glm::length_t i = 0; i < N; ++i)
            Read(json[static_cast<size_t>(i)], Index(path, static_cast<size_t>(i)), value[i]);
        if (!Failed()) out = value;
    }

    template <class T>
    void Read(const Json& json, const std::string& path, std::vector<T>& out) {
        if (!json.is_array()) return Fail(path, "expected an array");
        std::vector<T> rows;
        rows.reserve(json.size());
        for (size_t i = 0; i < json.size() && !Failed(); ++i) {
            // Each row starts from T{}, not from the default list's row at the same index, so keys
            // left out of a row don't inherit from that list.
            T row{};
            Read(json[i], Index(path, i), row);
            rows.push_back(std::move(row));
        }
        // The list is swapped in only when every row was read; an empty array therefore clears the
        // defaults.
        if (!Failed()) out = std::move(rows);
    }

    template <class T>
    void Read(const Json& json, const std::string& path, std::optional<T>& out) {
        // The value must exist before it can be read into. One already present is kept and
        // overlaid. A JSON null doesn't clear it, because every Read overload refuses null.
        if (!out) out.emplace();
        Read(json, path, *out);
    }

    // Defined below ObjectVisitor, which must be a complete type by then.
    void Read(const Json& json, const std::string& path, ShapeDef& out);

    template <Record T>
    void Read(const Json& json, const std::string& path, T& out);

private:
    std::string_view m_FileName;
    bool m_WarnUnknown;
    std::string m_Error;
};

// Handed to a struct's Visit: each field named there is read from the object when its key is
// present; keys that no field named are reported afterwards.
class ObjectVisitor {
public:
    // Holds references to all three arguments, so it must not outlive the ReadObject call that
    // makes it.
    ObjectVisitor(Reader& reader, const Json& object, const std::string& path)
        : m_Reader(reader), m_Object(object), m_Path(path) {}

    template <class T>
    void operator()(const char* key, T& field) {
        // Recorded before the lookup, so the list holds every key the struct offers, present or
        // not. Only the view is stored, so the key's text must outlive the visitor.
        m_Seen.push_back(key);
        // Visit can't be stopped midway, so after a failure the remaining fields pass through here
        // without being read.
        if (m_Reader.Failed()) return;
        const auto found = m_Object.find(key);
        if (found != m_Object.end()) m_Reader.Read(*found, Join(m_Path, key), field);
    }

    // Covers this object's own keys only; nested objects report theirs when their own ReadObject
    // ends, so inner warnings come first.
    void WarnUnknown() const {
        if (!m_Reader.WarnsUnknown()) return;
        for (auto item = m_Object.begin(); item != m_Object.end(); ++item) {
            bool known = false;
            for (std::string_view seen : m_Seen) known = known || seen == item.key();
            if (!known) {
                eng::LogWarning("[Quillmarch] {}: unknown key {} is ignored", m_Reader.FileName(),
                                Join(m_Path, item.key()));
            }
        }
    }

private:
    Reader& m_Reader;
    const Json& m_Object;
    const std::string& m_Path;
    std::vector<std::string_view> m_Seen;
};

// Shared by both kinds of struct: the callable decides whether fields are named by a member Visit
// or by a free function. Unknown keys can be told apart only after it has named every field.
template <class VisitFields>
void ReadObject(Reader& reader, const Json& json, const std::string& path, VisitFields&& visitFields) {
    if (!json.is_object()) return reader.Fail(path, "expected an object");
    ObjectVisitor visitor(reader, json, path);
    visitFields(visitor);
    if (!reader.Failed()) visitor.WarnUnknown();
}

void Reader::Read(const Json& json, const std::string& path, ShapeDef& out) {
    ReadObject(*this, json, path, [&out](ObjectVisitor& v) { VisitShape(v, out); });
}

template <Record T>
void Reader::Read(const Json& json, const std::string& path, T& out) {
    ReadObject(*this, json, path, [&out](ObjectVisitor& v) { out.Visit(v); });
}

// The library's messages begin with its own tag; the reader wants only what went wrong where.
std::string_view ParseProblem(std::string_view what) {
    // Skips the bracket and the space after it; a message without a tag is returned whole. The
    // result points into the argument, so it must be used while the exception is alive.
    const size_t tagEnd = what.find("] ");
    return tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2);
}

}  // namespace

ConfigLoadResult LoadGameConfig(std::string_view text, std::string_view fileName) {
    // Stays at the plain defaults through every early return; the overlaid copy is built
    // separately and moved in only on success.
    ConfigLoadResult result{GameConfig::CreateDefault(), {}};
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for any value (which the library reports as a
        // range error rather than a syntax one).
        result.error = fmt::format("{}: broken JSON: {}", fileName, ParseProblem(error.what()));
        return result;
    }

    GameConfig config = GameConfig::CreateDefault();
    // The default anatomy is sized from the avatar, so an asset that changes the proportions
    // gets limb volumes of its own proportions; its unknown keys are reported by the full pass.
    if (root.is_object() && root.contains("avatar")) {
        // Warnings are off here because the full pass visits the same object again and would log
        // each unknown key twice.
        Reader avatarReader(fileName, false);
        avatarReader.Read(root["avatar"], "avatar", config.avatar);
        if (avatarReader.Failed()) {
            result.error = avatarReader.Error();
            return result;
        }
        // Must come before the full pass: the asset's own anatomy keys are then laid over the
        // resized defaults instead of being wiped by the reset.
        config.anatomy.ResetToDefaults(config.avatar);
    }

    Reader reader(fileName, true);
    // The empty path stands for the root, so a root that isn't an object is reported with the file
    // name alone.
    reader.Read(root, "", config);
    if (reader.Failed()) {
        result.error = reader.Error();
        return result;
    }
    result.config = std::move(config);
    return result;
}

}  // namespace qm
