#pragma once

// Runs a scenario through the headless host and hands back what it dumped, one JSON value a dump.

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"

namespace support {

inline std::vector<nlohmann::json> RunScenario(app::HeadlessHost& host, const std::string& script) {
    std::ostringstream out;
    host.RunScenario(app::ParseScenario(script), out);
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            dumps.push_back(nlohmann::json::parse(line));
    return dumps;
}

} // namespace support
