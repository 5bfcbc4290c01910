// The headless host: `wildmane run` plays the game with no window; `wildmane store` inspects a save.
#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

#include "app/host.h"
#include "app/scenario.h"
#include "app/store_command.h"

namespace {

constexpr int kExitUsage = 2;

// The whole text must be the number: CLI11 would take "nan" for seconds and clamp an oversized seed.
template <typename T> bool ParseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

} // namespace

int main(int argc, char** argv) {
    // `store` takes free-form arguments of its own; hand them over untouched.
    if (argc >= 2 && std::string(argv[1]) == "store") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return app::RunStoreCommand(args, std::cout, std::cerr);
    }

    CLI::App cli{"Wildmane, the horse-life game (headless host)"};
    cli.require_subcommand(1);
    app::RunOptions run;
    std::string savePath, seedText, secondsText;
    auto* runCmd = cli.add_subcommand("run", "Play the game without a window");
    runCmd->add_option("--save", savePath, "Save file (default: the per-user save)");
    runCmd->add_option("--seed", seedText, "Seed of the random generator, 0 to 18446744073709551615");
    runCmd->add_option("--script", run.scriptPath, "Scenario file to play");
    runCmd->add_option("--seconds", secondsText,
                       "Seconds of play (after the scenario, if any), 0 to 10000000");
    cli.add_subcommand("store", "Inspect or edit a save file: get|set|delete|dump FILE ...");

    // CLI11 would only say that a subcommand is required, without naming the word it did not know.
    if (argc >= 2 && argv[1][0] != '-') {
        bool known = false;
        std::string names;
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
        return cli.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (!runCmd->parsed())
        return 0;
    if (runCmd->count("--save") > 0)
        run.savePath = savePath;
    if (runCmd->count("--script") > 0 && run.scriptPath.empty()) {
        std::cerr << "wildmane: --script needs the path of a scenario file\n";
        return kExitUsage;
    }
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
        run.seconds = seconds;
    }
    return app::RunCommand(run, std::cout, std::cerr);
}
