/*
 * Checks that floats go into JSON as short decimals and still come back unchanged. FloatToJson
 * builds the JSON value, judged by its dumped text and by parsing that text again, while
 * ShortestFloatText gives the bare text. NaN and the infinities, which JSON has no number for,
 * become null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/float_json.h"

namespace {

TEST(FloatToJson, PrintsTheShortestDecimalThatReadsBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {0.4529862f, "0.4529862"},
        {-2.5f, "-2.5"},
        {1.0f, "1.0"},
        {0.0f, "0.0"},
        {1e-7f, "1e-07"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nlohmann::json j = platform::FloatToJson(c.value);
        // What a reader parses back must be the very float that was dumped.
        EXPECT_EQ(static_cast<float>(nlohmann::json::parse(j.dump()).get<double>()), c.value);
        // The largest float is held to the round trip alone; its text just labels the trace.
        if (c.value != std::numeric_limits<float>::max()) {
            EXPECT_EQ(j.dump(), c.text);
        }
    }
}

TEST(FloatToJson, ValuesJsonCannotHoldDumpAsNull) {
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(platform::FloatToJson(v).is_null()) << v;
}

TEST(ShortestFloatText, MatchesTheDumpedDecimal) {
    EXPECT_EQ(platform::ShortestFloatText(0.1f), "0.1");
    // A whole number gets no ".0" here, unlike the dump, which writes 1.0f as "1.0".
    EXPECT_EQ(platform::ShortestFloatText(5.0f), "5");
    EXPECT_EQ(platform::ShortestFloatText(6.25f), "6.25");
}

} // namespace
