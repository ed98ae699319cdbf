#pragma once

#include <functional>

namespace velto::host {

class NativeBridge;
class Platform;

// Registers every channel method of the host with the bridge: reads each call's arguments with
// their defaults, rejects values no platform can honour, calls the platform and builds the reply.
// Hotkey presses of the platform go to the app. `inFlow` hears when a capture flow takes the main
// window ("hide", "cover": true) and gives it back ("uncover": false). Everything given must
// outlive the registration.
void addPlatformMethods(NativeBridge& bridge, Platform& platform,
                        std::function<void(bool inFlow)> inFlow = {});

}  // namespace velto::host
