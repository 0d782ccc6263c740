// The process's environment, and the one the programs it starts for the user
// get. A variable the program sets for itself (the web engine's drawing,
// which the engine's page process inherits) is this program's choice, not
// the user's: a PDF viewer or mail program started from here gets the value
// the user started this program with, or no such variable at all.
//
// Thread safety: set_for_this_program changes the process's environment, so
// it runs while no other thread reads it, before the toolkit starts. After
// that every function only reads and may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace util {

struct UserValue {
    std::string name;
    std::optional<std::string> value;  // none: the user didn't set it
};

// Sets `name` to `value` in this process's environment, and keeps the value
// it had before (the user's, or none) for the programs started for the user.
// Once for each name: a second call would keep this program's value.
void set_for_this_program(const std::string& name, const std::string& value);

// The variables set through set_for_this_program, each with the user's value.
std::vector<UserValue> user_values();

// The entries ("NAME=value") of `environment` with each of `user`'s variables
// at its user's value, or left out where the user had none.
std::vector<std::string> with_user_values(const std::vector<std::string>& environment,
                                          const std::vector<UserValue>& user);

// This process's environment as it is now, as "NAME=value" entries.
std::vector<std::string> current_environment();

// The environment of a program started for the user: the current one with
// every variable this program set for itself back at the user's value.
std::vector<std::string> user_environment();

}  // namespace util
