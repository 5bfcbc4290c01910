#include "app/scenario.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

ScenarioError::ScenarioError(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}

namespace {

double ParseNumber(const std::string& token, int line, const std::string& verb) {
    double v = 0;
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        throw ScenarioError(line, "'" + verb + "' expects a number, got '" + token + "'");
    return v;
}

bool IsEntryName(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

} // namespace

std::vector<ScenarioCommand> ParseScenario(const std::string& text) {
    using Verb = ScenarioCommand::Verb;
    std::vector<ScenarioCommand> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        auto hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> tok;
        for (std::string w; words >> w;)
            tok.push_back(w);
        if (tok.empty())
            continue;
        const std::string& verb = tok[0];
        ScenarioCommand cmd{};
        cmd.line = lineNo;
        auto expect = [&](size_t n, const char* usage) {
            if (tok.size() != n + 1)
                throw ScenarioError(lineNo, "usage: " + std::string(usage));
        };
        auto numbers = [&](size_t from) {
            for (size_t i = from; i < tok.size(); ++i)
                cmd.args.push_back(ParseNumber(tok[i], lineNo, verb));
        };
        if (verb == "wait") {
            expect(1, "wait SECONDS");
            cmd.verb = Verb::Wait;
            numbers(1);
            if (cmd.args[0] < 0)
                throw ScenarioError(lineNo, "wait needs a non-negative number of seconds");
        } else if (verb == "frames") {
            expect(1, "frames N");
            cmd.verb = Verb::Frames;
            numbers(1);
            if (cmd.args[0] < 0 || cmd.args[0] != std::floor(cmd.args[0]))
                throw ScenarioError(lineNo, "frames needs a whole, non-negative count");
        } else if (verb == "press" || verb == "hold" || verb == "release" || verb == "call") {
            expect(1, (verb + " ENTRY").c_str());
            cmd.verb = verb == "press"     ? Verb::Press
                       : verb == "hold"    ? Verb::Hold
                       : verb == "release" ? Verb::Release
                                           : Verb::Call;
            if (!IsEntryName(tok[1]))
                throw ScenarioError(lineNo, "'" + tok[1] + "' is not an entry point name");
            cmd.word = tok[1];
        } else if (verb == "stick") {
            expect(2, "stick X Y");
            cmd.verb = Verb::Stick;
            numbers(1);
            for (double v : cmd.args)
                if (v < -1.0 || v > 1.0)
                    throw ScenarioError(lineNo, "stick values must lie in [-1, 1]");
        } else if (verb == "key") {
            expect(2, "key NAME down|up");
            cmd.verb = Verb::Key;
            static const char* kKeys[] = {"W", "A", "S", "D", "Back", "Space"};
            bool known = false;
            for (const char* k : kKeys)
                known = known || tok[1] == k;
            if (!known)
                throw ScenarioError(lineNo, "unknown key '" + tok[1] + "' (W, A, S, D, Back, Space)");
            if (tok[2] != "down" && tok[2] != "up")
                throw ScenarioError(lineNo, "key state must be 'down' or 'up'");
            cmd.word = tok[1];
            cmd.down = tok[2] == "down";
        } else if (verb == "tap") {
            expect(2, "tap X Y");
            cmd.verb = Verb::Tap;
            numbers(1);
        } else if (verb == "drag") {
            expect(5, "drag X1 Y1 X2 Y2 SECONDS");
            cmd.verb = Verb::Drag;
            numbers(1);
            if (cmd.args[4] < 0)
                throw ScenarioError(lineNo, "drag needs a non-negative duration");
        } else if (verb == "teleport") {
            expect(3, "teleport X Y Z");
            cmd.verb = Verb::Teleport;
            numbers(1);
        } else if (verb == "dump") {
            expect(1, "dump store|hud|state");
            if (tok[1] != "store" && tok[1] != "hud" && tok[1] != "state")
                throw ScenarioError(lineNo, "dump takes store, hud or state");
            cmd.verb = Verb::Dump;
            cmd.word = tok[1];
        } else {
            throw ScenarioError(lineNo, "unknown command '" + verb + "'");
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

} // namespace app
