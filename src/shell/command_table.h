// The fixed table of the commands the page can call by name.
#pragma once

#include <vector>

#include "shell/dispatcher.h"

namespace shell {

std::vector<CommandEntry> command_table();

}  // namespace shell
