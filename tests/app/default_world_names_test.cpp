// The default world's names meet: every HUD button calls an entry point something registered, and the tour
// asks for no HUD field the layout lacks. A misspelt name on either side would otherwise do nothing,
// silently.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/store/key_value_store.h"
#include "support/temp_dir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DefaultWorldNames, EveryButtonsEntryPointIsRegisteredAndTheTourFindsEveryFieldItAsksFor) {
    support::TempDir dir{"wm-names-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    app::HeadlessHost host(*store, 1);
    std::ostringstream out;
    host.RunScenario(app::ParseScenario(ReadFile(WM_SOURCE_DIR "/assets/scenarios/tour.txt")), out);

    platform::Scene& scene = host.scene();
    std::vector<platform::Button*> buttons = scene.FindComponents<platform::Button>(true);
    ASSERT_FALSE(buttons.empty());
    for (const platform::Button* b : buttons)
        for (const std::string* entry : {&b->onClick, &b->onPress, &b->onRelease}) {
            if (!entry->empty()) {
                EXPECT_TRUE(scene.entryPoints().Has(*entry))
                    << b->gameObject().name() << " calls '" << *entry << "', which nothing registered";
            }
        }

    for (const std::string& field : platform::Hud::Of(scene).MissedFields())
        ADD_FAILURE() << "the game asked for HUD field '" << field << "', which the layout lacks";
}

} // namespace
