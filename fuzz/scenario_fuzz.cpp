// libFuzzer target: any bytes as a scenario file. The parser either refuses them with the line at fault or
// hands on commands whose every number is finite and inside its verb's bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/scenario.h"

namespace {

// Aborting is how a broken promise reaches libFuzzer, which records the input that led to it.
[[noreturn]] void Fail() {
    std::abort();
}

// Too few arguments count as out of bounds, so a command that lost one fails too. The comparison
// is negated so that NaN, which compares false with everything, is refused as well.
bool Within(const app::ScenarioCommand& c, size_t from, size_t n, double lo, double hi) {
    if (c.args.size() < from + n)
        return false;
    for (size_t i = from; i < from + n; ++i)
        if (!(c.args[i] >= lo && c.args[i] <= hi))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        using V = app::ScenarioCommand::Verb;
        for (const app::ScenarioCommand& c : app::ParseScenario(text)) {
            for (double a : c.args)
                if (!std::isfinite(a))
                    Fail();
            bool ok = true;
            switch (c.verb) {
            case V::Wait:
                ok = Within(c, 0, 1, 0, app::kMaxSeconds);
                break;
            case V::Frames:
                ok = Within(c, 0, 1, 0, app::kMaxFrames);
                break;
            case V::Stick:
                ok = Within(c, 0, 2, -1, 1);
                break;
            case V::Tap:
                ok = Within(c, 0, 2, -app::kMaxScreenCoordinate, app::kMaxScreenCoordinate);
                break;
            case V::Drag:
                // A drag needs five arguments: two screen points in 0 to 3, then its seconds at
                // index 4, which may not be negative.
                ok = Within(c, 0, 4, -app::kMaxScreenCoordinate, app::kMaxScreenCoordinate) &&
                     Within(c, 4, 1, 0, app::kMaxSeconds);
                break;
            case V::Teleport:
                ok = Within(c, 0, 3, -app::kMaxWorldCoordinate, app::kMaxWorldCoordinate);
                break;
            // Verbs without bounds here still had their numbers checked for finiteness above and
            // have their line checked below.
            default:
                break;
            }
            if (!ok || c.line < 1)
                Fail();
        }
    } catch (const app::ScenarioError& e) {
        // A refusal must give its line, counted from 1, both in the text and in line(). Other
        // exception types are not caught and end the run as a crash.
        if (std::string(e.what()).rfind("line ", 0) != 0 || e.line() < 1)
            Fail();
    }
    return 0;
}
