#pragma once

#include "platform.h"

#include <memory>

namespace velto::host {

class HostWindow;

// Before the toolkit starts: what the platform's window needs of it.
void preparePlatform();

// The services of the platform the build chose, for the main window; alive while the window is.
std::unique_ptr<Platform> createPlatform(HostWindow& window);

}  // namespace velto::host
