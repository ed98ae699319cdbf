#pragma once

namespace velto::host {

class NativeBridge;
class Platform;

// Registers every channel method of the host with the bridge: reads each call's arguments with
// their defaults, rejects values no platform can honour, calls the platform and builds the reply.
// Hotkey presses of the platform go to the app. Both must outlive the registration.
void addPlatformMethods(NativeBridge& bridge, Platform& platform);

}  // namespace velto::host
