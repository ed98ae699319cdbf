#include "host_services.h"
#include "host_window.h"
#include "native_bridge.h"

namespace velto::host {
namespace {

class X11Services : public HostServices {
public:
    X11Services(NativeBridge&, HostWindow&) {}
};

}  // namespace

std::unique_ptr<HostServices> startHostServices(NativeBridge& bridge, HostWindow& window) {
    return std::make_unique<X11Services>(bridge, window);
}

}  // namespace velto::host
