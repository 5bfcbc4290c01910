/*
 * Turns a scenario's text into a list of commands, checking each line's form and ranges on the
 * way. ParseScenario drops comments, splits a line into words and picks a branch by the first;
 * numbers go into args, names into word and a key's state into down. The first bad line throws a
 * ScenarioError with its number, so a caller gets the whole list or nothing. Quote shortens the
 * text that error messages repeat, here as well as for journals and the command line.
 */
#include "app/scenario.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace app {

ScenarioError::ScenarioError(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}

std::string Quote(std::string_view text) {
    constexpr size_t kShown = 40;
    if (text.size() <= kShown)
        return "'" + std::string(text) + "'";
    // text[cut] is in range because the text is longer than kShown. If a two-byte character fills
    // bytes 39 and 40, byte 40 is a continuation byte, so cut drops to 39 and the character is
    // left out whole.
    size_t cut = kShown;
    // Never end inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + std::string(text.substr(0, cut)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

namespace {

// Prints without fraction or exponent, so it suits whole limits: a fractional one would be rounded
// in the message.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

double ParseNumber(const std::string& token, int line, const std::string& verb) {
    double v = 0;
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(begin, end, v);
    // The finite test is needed because from_chars accepts "inf" and "nan", and a NaN would pass
    // the range checks below, which only ask whether a value is too small or too large.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        throw ScenarioError(line, Quote(verb) + " expects a number, got " + Quote(token));
    return v;
}

// Checks the form only; whether the game has such an entry is not known while parsing.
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
        // A # starts a comment even in the middle of a word, so "wait 5#x" reads as "wait 5".
        // Lines left blank are skipped but still counted, which keeps the line numbers in messages
        // right.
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
        // n leaves out the verb itself. Each branch calls this first, so the tok and args indexes
        // after it are in range.
        auto expect = [&](size_t n, const char* usage) {
            if (tok.size() != n + 1)
                throw ScenarioError(lineNo, "usage: " + std::string(usage));
        };
        // Called with 1 throughout, which puts tok[i + 1] into args[i]; `within` relies on that
        // shift to quote the word as written.
        auto numbers = [&](size_t from) {
            for (size_t i = from; i < tok.size(); ++i)
                cmd.args.push_back(ParseNumber(tok[i], lineNo, verb));
        };
        // Both limits are allowed values. For a drag's duration, first is 4 and count is 1:
        // args[4] is tested and tok[5] is quoted.
        auto within = [&](size_t first, size_t count, double low, double high, const char* what) {
            for (size_t i = first; i < first + count; ++i)
                if (cmd.args[i] < low || cmd.args[i] > high)
                    throw ScenarioError(lineNo, std::string(what) + " must lie in [" + Number(low) + ", " +
                                                    Number(high) + "], got " + Quote(tok[i + 1]));
        };
        if (verb == "wait") {
            expect(1, "wait SECONDS");
            cmd.verb = Verb::Wait;
            numbers(1);
            // Tested ahead of the range so that a negative value gets the plainer message.
            if (cmd.args[0] < 0)
                throw ScenarioError(lineNo, "wait needs a non-negative number of seconds");
            within(0, 1, 0, kMaxSeconds, "wait's seconds");
        } else if (verb == "frames") {
            expect(1, "frames N");
            cmd.verb = Verb::Frames;
            numbers(1);
            // 2.5 is refused because its floor is 2, while 1e3 reads as 1000 and is accepted.
            if (cmd.args[0] < 0 || cmd.args[0] != std::floor(cmd.args[0]))
                throw ScenarioError(lineNo, "frames needs a whole, non-negative count");
            within(0, 1, 0, kMaxFrames, "frames' count");
        } else if (verb == "press" || verb == "hold" || verb == "release" || verb == "call") {
            expect(1, (verb + " ENTRY").c_str());
            // The last choice needs no test of its own, since the condition above lets only these
            // four verbs in.
            cmd.verb = verb == "press"     ? Verb::Press
                       : verb == "hold"    ? Verb::Hold
                       : verb == "release" ? Verb::Release
                                           : Verb::Call;
            if (!IsEntryName(tok[1]))
                throw ScenarioError(lineNo, Quote(tok[1]) + " is not an entry point name");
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
            // The same names as the journal's key table; the comparison is case-sensitive.
            static const char* kKeys[] = {"W", "A", "S", "D", "Back", "Space"};
            bool known = false;
            for (const char* k : kKeys)
                known = known || tok[1] == k;
            if (!known)
                throw ScenarioError(lineNo, "unknown key " + Quote(tok[1]) + " (W, A, S, D, Back, Space)");
            if (tok[2] != "down" && tok[2] != "up")
                throw ScenarioError(lineNo, "key state must be 'down' or 'up'");
            cmd.word = tok[1];
            cmd.down = tok[2] == "down";
        } else if (verb == "tap") {
            expect(2, "tap X Y");
            cmd.verb = Verb::Tap;
            numbers(1);
            within(0, 2, -kMaxScreenCoordinate, kMaxScreenCoordinate, "tap's pixels");
        } else if (verb == "drag") {
            expect(5, "drag X1 Y1 X2 Y2 SECONDS");
            cmd.verb = Verb::Drag;
            numbers(1);
            // The first four numbers are the two points and share the pixel limits; the fifth is a
            // duration, checked separately, and may be 0.
            within(0, 4, -kMaxScreenCoordinate, kMaxScreenCoordinate, "drag's pixels");
            if (cmd.args[4] < 0)
                throw ScenarioError(lineNo, "drag needs a non-negative duration");
            within(4, 1, 0, kMaxSeconds, "drag's seconds");
        } else if (verb == "teleport") {
            expect(3, "teleport X Y Z");
            cmd.verb = Verb::Teleport;
            numbers(1);
            within(0, 3, -kMaxWorldCoordinate, kMaxWorldCoordinate, "teleport's coordinates");
        } else if (verb == "dump") {
            expect(1, "dump store|hud|state|events");
            if (tok[1] != "store" && tok[1] != "hud" && tok[1] != "state" && tok[1] != "events")
                throw ScenarioError(lineNo, "dump takes store, hud, state or events");
            cmd.verb = Verb::Dump;
            cmd.word = tok[1];
        } else {
            // Verbs are matched exactly, so "Wait" with a capital ends here too.
            throw ScenarioError(lineNo, "unknown command " + Quote(verb));
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

} // namespace app
