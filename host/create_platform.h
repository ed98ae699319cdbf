#pragma once

#include "platform.h"

#include <memory>

namespace velto::host {

class HostWindow;

// The services of the platform the build chose, for the main window; alive while the window is.
std::unique_ptr<Platform> createPlatform(HostWindow& window);

}  // namespace velto::host
