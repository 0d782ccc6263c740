/*
 * Words the errors for a command's parameters that can't be resolved.
 */
#include "shell/params.h"

namespace shell {

std::string argument_error(const std::string& key, const std::string& command, const std::string& reader_part) {
    return "invalid args `" + key + "` for command `" + command + "`: " + reader_part;
}

// Wrapped as an argument error, so key "id" of command "x" gives "invalid args `id` for command
// `x`: command x missing required key id".
std::string missing_key_error(const std::string& key, const std::string& command) {
    return argument_error(key, command, "command " + command + " missing required key " + key);
}

std::string missing_state_error(const char* param, const std::string& command) {
    return std::string("state not managed for field `") + param + "` on command `" + command + "`";
}

}  // namespace shell
