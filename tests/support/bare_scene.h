#pragma once

// A scene of its own for a test, with no engine, assets or save store behind it: scene 0 on seed 1, holding
// only the systems and objects the test adds. Derive from it so that the test's own members, declared after
// the scene, go before it on teardown.

#include "platform/scene.h"

namespace support {

struct BareScene {
    platform::Input input;
    platform::HostRecord host;
    platform::Scene scene{0, 1, input, host, nullptr};
};

} // namespace support
