// JSON reading and writing of the account records, from each record's one list of fields.

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "game/accounts/AccountRecords.h"

namespace qm {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// IsVector and IsOptional let Write and Read pick a branch at compile time: false for a type in
// general, true for the matching container.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Declared ahead because Writer calls Write for each field and Write builds a Writer for each
// nested record.
template <class T>
OrderedJson Write(const T& value);

class Writer {
public:
    template <class T>
    void operator()(const char* name, const T& value) {
        // An ordered object keeps members in insertion order, so the JSON follows the order of the
        // calls in Visit.
        object[name] = Write(value);
    }
    OrderedJson object = OrderedJson::object();
};

// Turns one value into JSON by its type. The branches not chosen are never compiled for that type,
// which is why a string needs no Visit. A type that fits no branch, such as a float, falls to the
// last one and fails to compile there.
template <class T>
OrderedJson Write(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_integral_v<T>) {
        return OrderedJson(value);
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional is written as a null member instead of being left out; Reader takes
        // null as missing, so it comes back empty.
        return value ? Write(*value) : OrderedJson(nullptr);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson list = OrderedJson::array();
        for (const auto& item : value) list.push_back(Write(item));
        return list;
    } else {
        // A nested record. Visit takes its fields by reference, so it runs on a copy.
        T copy = value;
        Writer writer;
        copy.Visit(writer);
        // The object is a member of a local, which a plain return would copy; the move avoids
        // copying the whole tree.
        return std::move(writer.object);
    }
}

template <class T>
bool Read(const Json& json, T& value);

// The visitor that fills a record from a JSON object. It holds only a reference, so the object
// must outlive it.
class Reader {
public:
    explicit Reader(const Json& object) : m_Object(object) {}

    template <class T>
    void operator()(const char* name, T& value) {
        // Visit cannot stop halfway, so after the first bad member the remaining calls do nothing
        // and ok stays false.
        if (!ok) return;
        const auto it = m_Object.find(name);
        // Returning with ok still true keeps the field's default: a null or absent turnStyle in a
        // ProfileDto stays "snap".
        if (it == m_Object.end() || it->is_null()) return;
        ok = Read(*it, value);
    }
    bool ok = true;

private:
    const Json& m_Object;
};

// Reads a number into an integer field only if it fits exactly, and leaves value alone on failure.
// Each range check comes before its cast, which could otherwise wrap or, from a double, be
// undefined.
template <class Int>
bool ReadInteger(const Json& json, Int& value) {
    if (json.is_number_integer()) {
        // Signed and unsigned JSON integers are held apart; either may lie outside the field.
        if (json.is_number_unsigned()) {
            // The parser stores non-negative integers as unsigned, so 5 arrives here and -5 below.
            // For an int32_t field 2147483647 passes and 2147483648 fails.
            const auto number = json.get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return false;
            value = static_cast<Int>(number);
            return true;
        }
        const auto number = json.get<int64_t>();
        if (number < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            number > static_cast<int64_t>(std::numeric_limits<Int>::max())) {
            return false;
        }
        value = static_cast<Int>(number);
        return true;
    }
    if (json.is_number_float()) {
        // Some writers put 3.0 where they mean 3; a fraction is not an integer, though.
        const double number = json.get<double>();
        // 3.0 and 1e3 pass as 3 and 1000; 3.5 truncates to 3, differs and is refused.
        if (!std::isfinite(number) || std::trunc(number) != number) return false;
        // The upper bound is the negated minimum, a power of two that a double holds exactly. The
        // maximum of int64_t would round up to 2^63 and let that value through. For int32_t the
        // test refuses 2147483648.0 and accepts 2147483647.0.
        if (number < static_cast<double>(std::numeric_limits<Int>::min()) ||
            number >= -static_cast<double>(std::numeric_limits<Int>::min())) {
            return false;
        }
        value = static_cast<Int>(number);
        return true;
    }
    return false;
}

// The reverse of Write, with the same choice of branches. The value is assigned only once the
// whole input has been read, so a failure leaves it as it was. The bool case must precede the
// integer one, since bool is an integral type too and ReadInteger refuses true and false.
template <class T>
bool Read(const Json& json, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) return false;
        value = json.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) return false;
        value = json.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(json, value);
    } else if constexpr (IsOptional<T>::value) {
        typename T::value_type inner{};
        if (!Read(json, inner)) return false;
        value = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) return false;
        T list;
        list.reserve(json.size());
        for (const Json& item : json) {
            typename T::value_type element{};
            // One bad element fails the whole list. Null counts as missing only for a member, so
            // ["a", null] is refused for a list of strings.
            if (!Read(item, element)) return false;
            list.push_back(std::move(element));
        }
        value = std::move(list);
        return true;
    } else {
        if (!json.is_object()) return false;
        // Starts from the record's defaults, which the members absent from the JSON then keep.
        T record{};
        Reader reader(json);
        record.Visit(reader);
        if (!reader.ok) return false;
        value = std::move(record);
        return true;
    }
}

}  // namespace

template <class T>
std::string RecordToJson(const T& record) {
    // An indent of -1 gives a single line, and false leaves non-ASCII characters as UTF-8 instead
    // of escaping them.
    return Write(record).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

template <class T>
std::optional<T> RecordFromJson(std::string_view json) {
    if (json.empty()) return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next line tests for.
    const Json parsed = Json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    T record{};
    if (!Read(parsed, record)) return std::nullopt;
    return record;
}

// Both templates are defined only in this source file, so callers elsewhere can link only to the
// types instantiated here.
#define QM_ACCOUNT_RECORD(T)                        \
    template std::string RecordToJson<T>(const T&); \
    template std::optional<T> RecordFromJson<T>(std::string_view);

// A new record needs a line here once it is read or written on its own. One used only inside
// another record does not, because Write and Read are instantiated along with the outer one.
QM_ACCOUNT_RECORD(AuthRequest)
QM_ACCOUNT_RECORD(OnboardRequest)
QM_ACCOUNT_RECORD(BodyRequest)
QM_ACCOUNT_RECORD(BuyRequest)
QM_ACCOUNT_RECORD(LoadoutRequest)
QM_ACCOUNT_RECORD(ErrorDto)
QM_ACCOUNT_RECORD(ProfileDto)
QM_ACCOUNT_RECORD(AuthResponse)
QM_ACCOUNT_RECORD(ProfileResponse)
QM_ACCOUNT_RECORD(TicketResponse)
QM_ACCOUNT_RECORD(CatalogItemDto)
QM_ACCOUNT_RECORD(CatalogResponse)
QM_ACCOUNT_RECORD(KillRequest)
QM_ACCOUNT_RECORD(ViolationRequest)
QM_ACCOUNT_RECORD(ReportRequest)
QM_ACCOUNT_RECORD(ServerEventRequest)
QM_ACCOUNT_RECORD(KillResponse)
QM_ACCOUNT_RECORD(ViolationResponse)
QM_ACCOUNT_RECORD(ReportResponse)
QM_ACCOUNT_RECORD(TicketPayload)

#undef QM_ACCOUNT_RECORD

}  // namespace qm
