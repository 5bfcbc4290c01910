#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

// The engine layer must stay reusable: no file under src/platform may include a game header.
TEST(Layering, EngineLayerIncludesNoGameHeader) {
    namespace fs = std::filesystem;
    const std::regex gameInclude(
        R"(#\s*include\s*"(core|player|herd|wildlife|progression|quests|world|ui|scene|app)/)");
    fs::path root = fs::path(WM_SOURCE_DIR) / "src" / "platform";
    ASSERT_TRUE(fs::exists(root));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            EXPECT_FALSE(std::regex_search(line, gameInclude))
                << entry.path().string() << ":" << n << ": " << line;
        }
    }
}
