#pragma once

#include <memory>

namespace velto::host {

class HostWindow;
class NativeBridge;

// The platform's services behind the channel methods, alive while the window is.
class HostServices {
public:
    virtual ~HostServices() = default;
};

// Creates the platform's services and registers their methods with the bridge.
std::unique_ptr<HostServices> startHostServices(NativeBridge& bridge, HostWindow& window);

}  // namespace velto::host
