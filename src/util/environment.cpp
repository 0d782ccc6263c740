/*
 * Remembers what each variable held before this program changed it, and rebuilds an environment
 * with those values. set_for_this_program() fills one process-wide list, which user_environment()
 * applies to a copy of environ; the process's own variables stay as set.
 */
#include "util/environment.h"

#include <stdlib.h>

#include <algorithm>
#include <string_view>

extern char** environ;

namespace util {

namespace {

std::vector<UserValue>& own_variables() {
    static std::vector<UserValue> variables;
    return variables;
}

// Without a "=", find gives npos and the whole entry counts as the name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

void set_for_this_program(const std::string& name, const std::string& value) {
    const char* before = ::getenv(name.c_str());
    // Copied before setenv, which may invalidate the pointer from getenv.
    own_variables().push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
    ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<UserValue> user_values() { return own_variables(); }

std::vector<std::string> with_user_values(const std::vector<std::string>& environment,
                                          const std::vector<UserValue>& user) {
    std::vector<std::string> out;
    for (const auto& entry : environment) {
        const auto name = name_of(entry);
        if (std::none_of(user.begin(), user.end(), [&](const UserValue& v) { return v.name == name; }))
            out.push_back(entry);
    }
    // The listed names were all dropped above, so appending can't create a duplicate.
    for (const auto& v : user)
        if (v.value) out.push_back(v.name + "=" + *v.value);
    return out;
}

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

std::vector<std::string> user_environment() { return with_user_values(current_environment(), own_variables()); }

}  // namespace util
