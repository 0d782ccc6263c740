// The system's message for an errno value, in the C locale (GTK changes the
// process locale after start-up).
#pragma once

#include <string>

namespace pdf {

std::string system_error_text(int err);

}  // namespace pdf
