/*
 * Scans the source tree on disk as plain text, so it depends on the WM_SOURCE_DIR macro and on no
 * engine code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The engine layer must stay reusable: no file under src/platform may include a game header.
TEST(Layering, EngineLayerIncludesNoGameHeader) {
    namespace fs = std::filesystem;
    const char* gameFolders[] = {"core/",   "player/", "herd/", "wildlife/", "progression/",
                                 "quests/", "world/",  "ui/",   "scene/",    "app/"};
    fs::path root = fs::path(WM_SOURCE_DIR) / "src" / "platform";
    // Stops here if the folder is missing, since the directory iterator would throw.
    ASSERT_TRUE(fs::exists(root));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            auto inc = line.find("#include \"");
            if (inc == std::string::npos)
                continue;
            // Skips the 10 characters of the match, leaving the path. Only a path that begins with
            // a game folder fails, so "platform/scene/" would pass.
            std::string target = line.substr(inc + 10);
            for (const char* folder : gameFolders)
                EXPECT_NE(target.rfind(folder, 0), 0u) << entry.path().string() << ":" << n << ": " << line;
        }
    }
}
