// Tells the web engine how to draw on this machine (shell/web_drawing.h):
// reads the machine's facts and, where the view is to draw without GL, sets
// the engine's variable, which the engine reads here and its page's process
// inherits; the programs started for the user don't (util/environment.h).
#pragma once

namespace platform {

// Called first, before the toolkit starts its threads and before the engine
// reads its variables: it may change the environment.
void choose_web_drawing();

}  // namespace platform
