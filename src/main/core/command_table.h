// The fixed table of the commands the page can call by name.
#pragma once

#include <vector>

#include "main/core/dispatcher.h"

namespace shell {

std::vector<CommandEntry> command_table();

}  // namespace shell
