// JSON forms of values and records.
//
// Input arrives as `Json` (keys kept in ascending byte order, which is the
// order the record readers visit them in). Output is built as `OJson`, which
// keeps insertion order, so records are written in field order.
//
// Records describe their fields once through `RecordInfo<R>`; the generic
// reader and writer below serve every record of the program:
//
//   template <> struct types::RecordInfo<Foo> {
//       static constexpr const char* name = "Foo";
//       static constexpr auto fields = std::make_tuple(
//           types::field("id", &Foo::id), types::field("note", &Foo::note));
//   };
//
// A field whose member type is std::optional<...> is optional on input and
// written as null when absent; every other field is required. Write JSON text
// with `dump`, never with the library's own dump (see json.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "util/result.h"

namespace types {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using ledgrin::Err;
using ledgrin::Result;

// Serialises compactly; invalid UTF-8 in stored texts is replaced, never thrown.
std::string dump(const OJson& value);

// "integer `5`", "string \"a\"", "null", "map", ... as used in reader errors.
std::string describe(const Json& value);
std::string invalid_type(const Json& found, const std::string& expected);
std::string invalid_value(const Json& found, const std::string& expected);

template <class R>
struct RecordInfo;  // specialised per record

// How a stored row's column is read into the field (the JSON forms ignore it).
enum class ColumnRead {
    Checked,           // a value of another kind fails the row
    Lenient,           // a value of another kind reads as absent (or false)
    LenientNonBlank,   // the same, and an empty text reads as absent too
};

template <class R, class M>
struct Field {
    const char* name;
    M R::*member;
    ColumnRead column_read = ColumnRead::Checked;
    // For a field computed when read rather than stored: the SQL expression
    // a query selects under the field's name.
    const char* computed_sql = nullptr;
};

template <class R, class M>
constexpr Field<R, M> field(const char* name, M R::*member) {
    return {name, member};
}

// A field whose stored column may hold odd values that must not fail the row.
template <class R, class M>
constexpr Field<R, M> lenient_field(const char* name, M R::*member, ColumnRead how = ColumnRead::Lenient) {
    return {name, member, how};
}

template <class R, class M>
constexpr Field<R, M> computed_field(const char* name, M R::*member, const char* sql) {
    return {name, member, ColumnRead::Checked, sql};
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class R, class = void>
struct is_record : std::false_type {};
template <class R>
struct is_record<R, std::void_t<decltype(RecordInfo<R>::fields)>> : std::true_type {};

// A record whose RecordInfo sets `write_only = true` is only ever written;
// asking for its reader does not compile.
template <class R, class = void>
struct is_readable : is_record<R> {};
template <class R>
struct is_readable<R, std::void_t<decltype(RecordInfo<R>::write_only)>>
    : std::bool_constant<is_record<R>::value && !RecordInfo<R>::write_only> {};

// ---- reading ---------------------------------------------------------------

template <class T>
struct Reader;

template <class T>
Result<T> read(const Json& j) {
    return Reader<T>::read(j);
}

template <>
struct Reader<std::string> {
    static Result<std::string> read(const Json& j);
};
template <>
struct Reader<bool> {
    static Result<bool> read(const Json& j);
};
template <>
struct Reader<int32_t> {
    static Result<int32_t> read(const Json& j);
};
template <>
struct Reader<int64_t> {
    static Result<int64_t> read(const Json& j);
};
template <>
struct Reader<double> {
    static Result<double> read(const Json& j);
};
template <>
struct Reader<Json> {
    static Result<Json> read(const Json& j) { return j; }
};

template <class T>
struct Reader<std::optional<T>> {
    static Result<std::optional<T>> read(const Json& j) {
        if (j.is_null()) return std::optional<T>{};
        LEDGRIN_TRY(T v, Reader<T>::read(j));
        return std::optional<T>(std::move(v));
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static Result<std::vector<T>> read(const Json& j) {
        if (!j.is_array()) return Err(invalid_type(j, "a sequence"));
        std::vector<T> out;
        out.reserve(j.size());
        for (const auto& el : j) {
            LEDGRIN_TRY(T v, Reader<T>::read(el));
            out.push_back(std::move(v));
        }
        return out;
    }
};

template <class R>
std::string record_short_text() {
    return std::string("struct ") + RecordInfo<R>::name;
}

template <class R>
std::string record_long_text() {
    constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(RecordInfo<R>::fields)>>;
    return record_short_text<R>() + " with " + std::to_string(n) + " elements";
}

namespace detail {

// Calls fn(index, field) for every field of the tuple, in order.
template <class Tuple, class Fn>
void for_each_field(const Tuple& fields, Fn&& fn) {
    std::apply(
        [&](const auto&... f) {
            size_t i = 0;
            (fn(i++, f), ...);
        },
        fields);
}

template <class R, class M>
std::optional<std::string> read_member(R& rec, const Field<R, M>& f, const Json& value) {
    auto r = Reader<M>::read(value);
    if (!r.ok()) return r.error();
    rec.*(f.member) = std::move(r).value();
    return std::nullopt;
}

template <class R>
Result<R> read_object(const Json& j) {
    constexpr auto& fields = RecordInfo<R>::fields;
    constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(fields)>>;
    R rec{};
    bool seen[n] = {};
    std::optional<std::string> fault;
    // Present keys first, in the object's (byte-sorted) key order.
    for (auto it = j.begin(); it != j.end() && !fault; ++it) {
        for_each_field(fields, [&](size_t i, const auto& f) {
            if (!fault && !seen[i] && it.key() == f.name) {
                seen[i] = true;
                fault = read_member(rec, f, *it);
            }
        });
    }
    // Then the first missing required field, in field order.
    for_each_field(fields, [&](size_t i, const auto& f) {
        using M = std::decay_t<decltype(rec.*(f.member))>;
        if (!fault && !seen[i] && !is_optional<M>::value) fault = std::string("missing field `") + f.name + "`";
    });
    if (fault) return Err(*fault);
    return rec;
}

template <class R>
Result<R> read_array(const Json& j) {
    constexpr auto& fields = RecordInfo<R>::fields;
    constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(fields)>>;
    R rec{};
    std::optional<std::string> fault;
    for_each_field(fields, [&](size_t i, const auto& f) {
        if (fault) return;
        if (i >= j.size()) {
            fault = "invalid length " + std::to_string(j.size()) + ", expected " + record_long_text<R>();
            return;
        }
        fault = read_member(rec, f, j[i]);
    });
    if (fault) return Err(*fault);
    if (j.size() > n) return Err("invalid length " + std::to_string(j.size()) + ", expected fewer elements in array");
    return rec;
}

}  // namespace detail

template <class R>
Result<R> read_record(const Json& j) {
    static_assert(is_readable<R>::value, "this record has no JSON reader");
    if (j.is_object()) return detail::read_object<R>(j);
    if (j.is_array()) return detail::read_array<R>(j);
    return Err(invalid_type(j, record_short_text<R>()));
}

template <class R>
struct Reader {
    static_assert(is_record<R>::value, "no JSON reader for this type");
    static Result<R> read(const Json& j) { return read_record<R>(j); }
};

// ---- writing ---------------------------------------------------------------

inline OJson to_json(const std::string& v) { return v; }
inline OJson to_json(const char* v) { return std::string(v); }
inline OJson to_json(bool v) { return v; }
inline OJson to_json(int32_t v) { return v; }
inline OJson to_json(int64_t v) { return v; }
inline OJson to_json(double v) { return v; }
inline OJson to_json(ledgrin::Unit) { return nullptr; }
inline OJson to_json(const OJson& v) { return v; }
inline OJson to_json(const Json& v) { return OJson::parse(v.dump(-1, ' ', false, Json::error_handler_t::replace)); }

template <class R, std::enable_if_t<is_record<R>::value, int> = 0>
OJson to_json(const R& rec);

template <class T>
OJson to_json(const std::optional<T>& v) {
    if (!v) return nullptr;
    return to_json(*v);
}

template <class T>
OJson to_json(const std::vector<T>& v) {
    OJson out = OJson::array();
    for (const auto& el : v) out.push_back(to_json(el));
    return out;
}

template <class R, std::enable_if_t<is_record<R>::value, int>>
OJson to_json(const R& rec) {
    OJson out = OJson::object();
    // Field names are unique, so the members go straight to the end of the
    // ordered object instead of through a lookup per key.
    auto& members = static_cast<std::vector<std::pair<const std::string, OJson>>&>(out.get_ref<OJson::object_t&>());
    members.reserve(std::tuple_size_v<std::decay_t<decltype(RecordInfo<R>::fields)>>);
    std::apply([&](const auto&... f) { (members.emplace_back(f.name, to_json(rec.*(f.member))), ...); },
               RecordInfo<R>::fields);
    return out;
}

// ---- writing JSON text straight from values -------------------------------
//
// The same forms as to_json, written as text without a tree in between, so a
// long list answer costs one pass over its records. Strings and decimals are
// written as dump writes them.

void write_json(std::string& out, std::string_view v);
inline void write_json(std::string& out, const std::string& v) { write_json(out, std::string_view(v)); }
inline void write_json(std::string& out, const char* v) { write_json(out, std::string_view(v)); }
void write_json(std::string& out, bool v);
void write_json(std::string& out, int32_t v);
void write_json(std::string& out, int64_t v);
void write_json(std::string& out, double v);
inline void write_json(std::string& out, ledgrin::Unit) { out += "null"; }
void write_json(std::string& out, const OJson& v);
void write_json(std::string& out, const Json& v);
template <class T>
void write_json(std::string& out, const std::optional<T>& v);
template <class T>
void write_json(std::string& out, const std::vector<T>& v);
template <class R, std::enable_if_t<is_record<R>::value, int> = 0>
void write_json(std::string& out, const R& rec);

template <class T>
void write_json(std::string& out, const std::optional<T>& v) {
    if (v)
        write_json(out, *v);
    else
        out += "null";
}

template <class T>
void write_json(std::string& out, const std::vector<T>& v) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        write_json(out, v[i]);
    }
    out += ']';
}

template <class R, std::enable_if_t<is_record<R>::value, int>>
void write_json(std::string& out, const R& rec) {
    // Field names are plain identifiers: they need no escaping.
    char sep = '{';
    std::apply(
        [&](const auto&... f) {
            ((out += sep, out += '"', out += f.name, out += "\":", write_json(out, rec.*(f.member)), sep = ','), ...);
        },
        RecordInfo<R>::fields);
    if (sep == '{') out += '{';
    out += '}';
}

// A value's JSON text, as the page receives it.
struct JsonText {
    std::string text = "null";
    JsonText() = default;
    explicit JsonText(std::string json) : text(std::move(json)) {}
    explicit JsonText(const OJson& value) : text(dump(value)) {}
};

template <class T>
JsonText to_json_text(const T& value) {
    std::string out;
    write_json(out, value);
    return JsonText(std::move(out));
}

}  // namespace types
