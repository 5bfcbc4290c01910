/*
 * Counts rating requests on the host and opens an outside address only after checking its bytes.
 */
#include "platform/sky/host_prompts.h"

#include <algorithm>
#include <string>

namespace platform {

void RequestStoreRating(Scene& scene) {
    ++scene.host().ratingPrompts;
}

bool OpenExternalAddress(Scene& scene, std::string_view url) {
    bool malformed = url.empty() || std::any_of(url.begin(), url.end(), [](char ch) {
                         // Without the cast, a UTF-8 byte such as 0xC3 in a signed char would be
                         // negative and pass for a control character.
                         auto c = static_cast<unsigned char>(ch);
                         return c <= 0x20 || c == 0x7f;
                     });
    if (malformed)
        return false;
    scene.OpenURL(std::string(url));
    return true;
}

} // namespace platform
