// The headless host: `wildmane run` plays the game with no window; `wildmane store` inspects a save.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/host.h"
#include "app/store_command.h"

int main(int argc, char** argv) {
    // `store` takes free-form arguments of its own; hand them over untouched.
    if (argc >= 2 && std::string(argv[1]) == "store") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return app::RunStoreCommand(args, std::cout, std::cerr);
    }

    CLI::App cli{"Wildmane, the horse-life game (headless host)"};
    cli.require_subcommand(1);
    app::RunOptions run;
    auto* runCmd = cli.add_subcommand("run", "Play the game without a window");
    runCmd->add_option("--save", run.savePath, "Save file (default: the per-user save)");
    runCmd->add_option("--seed", run.seed, "Seed of the random generator")->check(CLI::NonNegativeNumber);
    runCmd->add_option("--script", run.scriptPath, "Scenario file to play");
    runCmd->add_option("--seconds", run.seconds, "Seconds of play (after the scenario, if any)")
        ->check(CLI::Range(0.0, 1e7));
    cli.add_subcommand("store", "Inspect or edit a save file: get|set|delete|dump FILE ...");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (runCmd->parsed())
        return app::RunCommand(run, std::cout, std::cerr);
    return 0;
}
