#pragma once

// The one way a float goes into a dump, or any other JSON or text the game prints.

#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// The shortest decimal that reads back as the same float: 0.1f dumps as 0.1, never as 0.10000000149011612
// (the double it widens to). Not-a-number and the infinities, which JSON cannot hold, dump as null.
nlohmann::json FloatToJson(float value);

// The same decimal as text: "5", "5.5", "0.1", "1e-07"; the infinities and not-a-number as "inf", "-inf",
// "nan".
std::string ShortestFloatText(float value);

} // namespace platform
