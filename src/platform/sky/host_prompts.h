#pragma once

// Requests that leave the game: the store's rating prompt and outside addresses (social pages, store
// pages). The host decides what to do with them; the headless host only records them.

#include <string_view>

#include "platform/scene.h"

namespace platform {

void RequestStoreRating(Scene& scene);

// Returns false, and asks the host for nothing, for an empty address or one holding spaces or control
// characters: a malformed link from game data must not reach the player's browser.
bool OpenExternalAddress(Scene& scene, std::string_view url);

} // namespace platform
