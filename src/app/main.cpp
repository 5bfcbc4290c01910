// `wildmane play` opens the game in a window; `wildmane run` plays it with no window; `wildmane store`
// inspects a save.
#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

#include "app/host.h"
#include "app/scenario.h"
#include "app/store_command.h"
#include "app/window_host.h"

namespace {

// RunCommand returns the same code for a bad option, so callers see one value wherever the mistake
// is found.
constexpr int kExitUsage = 2;

// The whole text must be the number: CLI11 would take "nan" for seconds and clamp an oversized seed.
template <typename T> bool ParseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // All three tests matter: from_chars reports 18446744073709551616 as out of range for a 64-bit
    // seed instead of clamping it, and for "12x" it succeeds but stops before the end.
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace

// Numbers and the window size are bound as text and converted after parsing, so that a bad value
// gets a message of its own and exit code 2. Only when every check for the chosen command has
// passed are the options handed to PlayCommand or RunCommand, whose result becomes the exit code.
int main(int argc, char** argv) {
    // `store` takes free-form arguments of its own; hand them over untouched.
    if (argc >= 2 && std::string(argv[1]) == "store") {
        // With argc of 2 this range is empty, so a bare `store` passes on no arguments.
        std::vector<std::string> args(argv + 2, argv + argc);
        return app::RunStoreCommand(args, std::cout, std::cerr);
    }

    CLI::App cli{"Wildmane, the horse-life game"};
    // Exactly one subcommand is required; calling the program with no arguments therefore ends in
    // the ParseError handler below.
    cli.require_subcommand(1);
    app::RunOptions run;
    // add_option keeps references to these strings and parse fills them, so they must outlive the
    // call to parse.
    std::string savePath, seedText, secondsText;
    auto* runCmd = cli.add_subcommand("run", "Play the game without a window");
    runCmd->add_option("--save", savePath, "Save file (default: the per-user save)");
    runCmd->add_option("--seed", seedText, "Seed of the random generator, 0 to 18446744073709551615");
    runCmd->add_option("--script", run.scriptPath, "Scenario file to play");
    runCmd->add_option("--seconds", secondsText,
                       "Seconds of play (after the scenario, if any), 0 to 10000000");
    runCmd->add_flag("--autoplay", run.autoplay, "Let the bot play (after the scenario, if any)");
    runCmd->add_flag(
        "--check", run.check,
        "Check the game's invariants every second of play and report them (exit code 3 if broken)");
    runCmd->add_option("--record", run.recordPath, "Write every input of the run to this journal file");
    runCmd->add_option("--replay", run.replayPath, "Play back a journal written by --record");
    // Registered so that it appears in the help and among the known commands; a call with `store`
    // as its first argument has already returned above.
    cli.add_subcommand("store", "Inspect or edit a save file: get|set|delete|dump FILE ...");

    app::PlayOptions play;
    std::string playSeedText, framesText, size = "1280x720";
    auto* playCmd = cli.add_subcommand("play", "Play the game in a window with keyboard and mouse");
    playCmd->add_option("--save", play.savePath, "Save file (default: the per-user save)");
    playCmd->add_option("--seed", playSeedText, "Seed of the random generator, 0 to 18446744073709551615");
    playCmd->add_option("--script", play.scriptPath, "Scenario file to play in the window first");
    playCmd->add_option("--frames", framesText, "Stop after this many frames");
    playCmd->add_option("--screenshot", play.screenshotPath, "Write a PNG of the last frame");
    playCmd->add_option("--size", size, "Window size, WIDTHxHEIGHT (default 1280x720)");
    playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    playCmd->add_flag("--autoplay", play.autoplay, "Let the bot play (after the scenario, if any)");
    playCmd->add_option("--record", play.recordPath, "Write every input of the run to this journal file");
    playCmd->add_option("--replay", play.replayPath, "Play back a journal written by --record");

    // CLI11 would only say that a subcommand is required, without naming the word it did not know.
    if (argc >= 2 && argv[1][0] != '-') {
        bool known = false;
        std::string names;
        // The filter that accepts everything lists all registered subcommands; without a filter
        // CLI11 would list only the parsed ones, and nothing is parsed yet.
        for (const CLI::App* sub : cli.get_subcommands([](CLI::App*) { return true; })) {
            known = known || sub->check_name(argv[1]);
            names += (names.empty() ? "" : ", ") + sub->get_name();
        }
        if (!known) {
            std::cerr << "wildmane: unknown command " << app::Quote(argv[1]) << " (commands: " << names
                      << "; see wildmane --help)\n";
            return kExitUsage;
        }
    }

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError. exit prints the text and gives 0 for
        // it, while CLI11's various error codes are folded into one.
        return cli.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (playCmd->parsed()) {
        // An empty path normally means that no script was asked for, so the count is what tells
        // `--script ""` from a missing option. The journal options below are treated alike.
        if (playCmd->count("--script") > 0 && play.scriptPath.empty()) {
            std::cerr << "wildmane: --script needs the path of a scenario file\n";
            return kExitUsage;
        }
        for (auto [option, path] :
             {std::pair{"--record", &play.recordPath}, std::pair{"--replay", &play.replayPath}})
            if (playCmd->count(option) > 0 && path->empty()) {
                std::cerr << "wildmane: " << option << " needs the path of a journal file\n";
                return kExitUsage;
            }
        // The count comes first because an option that was not given leaves empty text, which
        // ParseWhole refuses; play.seed then keeps its default.
        if (playCmd->count("--seed") > 0 && !ParseWhole(playSeedText, play.seed)) {
            std::cerr << "wildmane: --seed must be a whole number from 0 to 18446744073709551615, got "
                      << app::Quote(playSeedText) << '\n';
            return kExitUsage;
        }
        if (playCmd->count("--frames") > 0 && (!ParseWhole(framesText, play.frames) || play.frames < 0)) {
            std::cerr << "wildmane: --frames must be a whole number of frames, 0 or more, got "
                      << app::Quote(framesText) << '\n';
            return kExitUsage;
        }
        // Runs even without --size, as `size` starts out as 1280x720, and this call is what fills
        // in width and height.
        if (!app::ParseWindowSize(size, play.width, play.height)) {
            std::cerr << "wildmane: --size must be WIDTHxHEIGHT, each from 64 to 16384, like 1280x720; got "
                      << app::Quote(size) << '\n';
            return kExitUsage;
        }
        return app::PlayCommand(play, std::cout, std::cerr);
    }
    if (!runCmd->parsed())
        return 0;
    // Copied only when the option was given, so that an explicit empty path stays distinct from no
    // path at all.
    if (runCmd->count("--save") > 0)
        run.savePath = savePath;
    if (runCmd->count("--script") > 0 && run.scriptPath.empty()) {
        std::cerr << "wildmane: --script needs the path of a scenario file\n";
        return kExitUsage;
    }
    for (auto [option, path] :
         {std::pair{"--record", &run.recordPath}, std::pair{"--replay", &run.replayPath}})
        if (runCmd->count(option) > 0 && path->empty()) {
            std::cerr << "wildmane: " << option << " needs the path of a journal file\n";
            return kExitUsage;
        }
    // The default seed is 1, so the value alone could not tell `--seed 1` from no option.
    run.seedGiven = runCmd->count("--seed") > 0;
    if (runCmd->count("--seed") > 0 && !ParseWhole(seedText, run.seed)) {
        std::cerr << "wildmane: --seed must be a whole number from 0 to 18446744073709551615, got "
                  << app::Quote(seedText) << '\n';
        return kExitUsage;
    }
    if (runCmd->count("--seconds") > 0) {
        double seconds = 0;
        if (!ParseWhole(secondsText, seconds)) {
            std::cerr << "wildmane: --seconds must be a number from 0 to "
                      << static_cast<long long>(app::kMaxSeconds) << ", got " << app::Quote(secondsText)
                      << '\n';
            return kExitUsage;
        }
        // Set only here, so that `--seconds 0` differs from leaving the option out.
        run.seconds = seconds;
    }
    return app::RunCommand(run, std::cout, std::cerr);
}
