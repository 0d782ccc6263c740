// Declarative command entries: a command is its name, mode, what it is to the
// user's data, the operation, and one descriptor per parameter, in order. The descriptors resolve the
// managed states, the application handle and payload values by camelCase
// key, with the argument errors the page relies on:
//
//   command("get_invoice_lines", Mode::Sync, Effect::NoWrite, &get_invoice_lines, Db{},
//           Req<std::string>{"invoiceId"})
//
// The operation returns Result<T> (or a plain T when it never fails); T is
// written straight to JSON text with types::write_json.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "database/database.h"
#include "shell/dispatcher.h"
#include "types/json.h"

namespace telemetry {
class TelemetryState;
}

namespace shell {

std::string argument_error(const std::string& key, const std::string& command, const std::string& reader_part);
std::string missing_key_error(const std::string& key, const std::string& command);
std::string missing_state_error(const char* param, const std::string& command);

struct App {
    using value = app::AppHandle;
    static decltype(auto) pass(const value& v) { return v; }
    ParamSpec spec() const { return {ParamSpec::Kind::App, "", true}; }
    ledgrin::Result<value> resolve(const app::AppHandle& a, const Json&, const std::string&) const { return a; }
};

struct Db {
    using value = database::DatabaseState*;
    static database::DatabaseState& pass(value v) { return *v; }
    ParamSpec spec() const { return {ParamSpec::Kind::Database, "", true}; }
    ledgrin::Result<value> resolve(const app::AppHandle& a, const Json&, const std::string&) const {
        return &a.database();
    }
};

struct Tel {
    using value = std::shared_ptr<telemetry::TelemetryState>;
    static telemetry::TelemetryState& pass(const value& v) { return *v; }
    ParamSpec spec() const { return {ParamSpec::Kind::Telemetry, "", true}; }
    ledgrin::Result<value> resolve(const app::AppHandle& a, const Json&, const std::string& cmd) const {
        auto t = a.telemetry();
        if (!t) return ledgrin::Err(missing_state_error("telemetry", cmd));
        return t;
    }
};

// A required payload value of type T (Json for "any JSON value", null included).
template <class T>
struct Req {
    const char* key;
    using value = T;
    static const T& pass(const value& v) { return v; }
    ParamSpec spec() const { return {ParamSpec::Kind::Payload, key, true}; }
    ledgrin::Result<value> resolve(const app::AppHandle&, const Json& payload, const std::string& cmd) const {
        if (!payload.is_object()) return ledgrin::Err(missing_key_error(key, cmd));
        auto it = payload.find(key);
        if (it == payload.end()) return ledgrin::Err(missing_key_error(key, cmd));
        auto r = types::read<T>(*it);
        if (!r.ok()) return ledgrin::Err(argument_error(key, cmd, r.error()));
        return std::move(r).value();
    }
};

// An optional payload value: absent or null both read as absent. With T =
// Json the operation receives the value itself, null when absent.
template <class T>
struct Opt {
    const char* key;
    using value = std::conditional_t<std::is_same_v<T, Json>, Json, std::optional<T>>;
    static const value& pass(const value& v) { return v; }
    ParamSpec spec() const { return {ParamSpec::Kind::Payload, key, false}; }
    ledgrin::Result<value> resolve(const app::AppHandle&, const Json& payload, const std::string& cmd) const {
        if (!payload.is_object()) return value{};
        auto it = payload.find(key);
        if (it == payload.end() || it->is_null()) return value{};
        auto r = types::read<T>(*it);
        if (!r.ok()) return ledgrin::Err(argument_error(key, cmd, r.error()));
        return value(std::move(r).value());
    }
};

namespace detail {

template <class R>
ledgrin::Result<types::JsonText> to_answer(R&& r) {
    using V = std::decay_t<R>;
    if constexpr (std::is_same_v<V, ledgrin::Result<types::JsonText>>) {
        return std::forward<R>(r);  // already written as text
    } else if constexpr (requires { r.ok(); r.error(); }) {
        if (!r.ok()) return ledgrin::Err(r.error());
        return types::to_json_text(r.value());
    } else {
        return types::to_json_text(r);
    }
}

template <class Fn, class... P, size_t... I>
ledgrin::Result<types::JsonText> invoke(const Fn& fn, const std::tuple<P...>& params, const app::AppHandle& a,
                                        const Json& payload, const std::string& name, std::index_sequence<I...>) {
    std::tuple<std::optional<typename P::value>...> values;
    std::optional<std::string> fault;
    // Resolve in order; the first failure ends the call.
    (([&] {
         if (fault) return;
         auto r = std::get<I>(params).resolve(a, payload, name);
         if (!r.ok())
             fault = r.error();
         else
             std::get<I>(values).emplace(std::move(r).value());
     }()),
     ...);
    if (fault) return ledgrin::Err(*fault);
    using R = decltype(fn(P::pass(*std::get<I>(values))...));
    if constexpr (std::is_void_v<R>) {
        fn(P::pass(*std::get<I>(values))...);
        return types::JsonText();
    } else {
        return to_answer(fn(P::pass(*std::get<I>(values))...));
    }
}

}  // namespace detail

template <class Fn, class... P>
CommandEntry command(std::string name, Mode mode, Effect effect, Fn fn, P... params) {
    CommandEntry e;
    e.name = name;
    e.mode = mode;
    e.effect = effect;
    e.params = {params.spec()...};
    e.run = [fn, ps = std::make_tuple(params...), name](const app::AppHandle& a, const Json& payload) {
        return detail::invoke(fn, ps, a, payload, name, std::index_sequence_for<P...>{});
    };
    return e;
}

// A synchronous command whose work runs off the command thread (see CommandEntry).
template <class Fn, class... P>
CommandEntry command_on_worker(std::string name, Effect effect, Fn fn, P... params) {
    CommandEntry e = command(std::move(name), Mode::Sync, effect, std::move(fn), std::move(params)...);
    e.on_worker = true;
    return e;
}

}  // namespace shell
