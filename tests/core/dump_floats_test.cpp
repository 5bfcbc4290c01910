// Every number in `dump state` prints as the shortest decimal of its float, the herd's positions too: a
// float widened to a double on the way (0.1f as 0.10000000149011612) would make dumps differ from what the
// game shows and from one build's rounding to another's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "platform/float_json.h"
#include "support/game.h"

namespace {

void LongDecimals(const nlohmann::json& j, const std::string& at, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items())
            LongDecimals(value, at + "/" + key, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            LongDecimals(j[i], at + "/" + std::to_string(i), out);
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        nlohmann::json shortest = platform::FloatToJson(static_cast<float>(d));
        if (!shortest.is_number() || shortest.get<double>() != d)
            out.push_back(at + ": " + j.dump());
    }
}

TEST(StateDump, EveryFloatIsItsShortestDecimalWithAHerdOutWalking) {
    support::Game g;
    SaveKeys keys{0, 0};
    for (int k = 0; k < 2; ++k) {
        g.store->SetInt(keys.HasMate(k), 1);
        g.store->SetInt(keys.Member(k + 1, SaveKeys::kWolfLevel), 8);
    }
    g.Start();
    g.Stick(0.3f, 1.0f);
    g.Seconds(2.0);
    nlohmann::json state = g.host->DumpSection("state");
    ASSERT_EQ(state["herdMembers"].size(), 2u);
    std::vector<std::string> longOnes;
    LongDecimals(state, "", longOnes);
    for (const std::string& l : longOnes)
        ADD_FAILURE() << "a widened float in the state dump at " << l;
}

} // namespace
