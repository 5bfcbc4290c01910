#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The hub's header is a map of where each group lives: a banner per block names the block's file. These
// tests hold the map true, so a group's operations never drift into another group's file.

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WM_SOURCE_DIR) / "src";
const std::string kStartUpFile = "core/sim_manager.cpp";

struct Block {
    std::string banner;
    std::string file; // relative to src/
    std::vector<std::string> operations;
    std::vector<std::string> setupHooks;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The name just before position `paren` (a '('), with a leading '~' for a destructor; empty if none.
std::string NameBefore(std::string_view text, size_t paren) {
    size_t start = paren;
    while (start > 0 && IsNameChar(text[start - 1]))
        --start;
    if (start > 0 && text[start - 1] == '~')
        --start;
    return std::string(text.substr(start, paren - start));
}

// "    // ---- what the group is: folder/sim_group.cpp ----" gives the banner text and the file.
bool ParseBanner(const std::string& line, Block& block) {
    const std::string open = "    // ---- ", close = " ----";
    if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0)
        return false;
    std::string inner = line.substr(open.size(), line.size() - open.size() - close.size());
    size_t colon = inner.rfind(": ");
    if (colon == std::string::npos)
        return false;
    block = {inner.substr(0, colon), inner.substr(colon + 2), {}, {}};
    return true;
}

std::vector<Block> ReadBlocks() {
    std::vector<Block> blocks;
    std::istringstream header(ReadFile(kSource / "core" / "sim_manager.h"));
    std::string line;
    bool inClass = false;
    while (std::getline(header, line)) {
        if (line.rfind("class SimManager ", 0) == 0)
            inClass = true;
        if (!inClass)
            continue;
        if (line == "};")
            break;
        Block banner;
        if (ParseBanner(line, banner)) {
            blocks.push_back(banner);
            continue;
        }
        // A declaration line names its operation before its first '(' (a comment has none that counts).
        size_t paren = line.find('(');
        size_t comment = line.find("//");
        if (blocks.empty() || paren == std::string::npos || comment < paren)
            continue;
        std::string name = NameBefore(line, paren);
        if (name.empty())
            continue;
        blocks.back().operations.push_back(name);
        if (name.rfind("Setup", 0) == 0 && line.find("void " + name + "();") != std::string::npos)
            blocks.back().setupHooks.push_back(name);
    }
    return blocks;
}

TEST(HubLayout, EveryBannerNamesAGroupFileThatExists) {
    std::vector<Block> blocks = ReadBlocks();
    ASSERT_GT(blocks.size(), 1u);
    EXPECT_EQ(blocks.front().file, kStartUpFile) << "identity and lifecycle come first";
    std::map<std::string, std::string> fileOwner;
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.banner);
        EXPECT_TRUE(fs::exists(kSource / b.file)) << b.file;
        EXPECT_EQ(fs::path(b.file).filename().string().rfind("sim_", 0), 0u) << b.file;
        EXPECT_TRUE(fileOwner.emplace(b.file, b.banner).second) << b.file << " is also " << fileOwner[b.file];
        if (b.file != kStartUpFile) {
            EXPECT_EQ(b.setupHooks.size(), 1u) << "one Setup hook per group";
        }
    }
}

TEST(HubLayout, EveryOutOfLineDefinitionLivesInItsBlocksFile) {
    std::map<std::string, std::string> home; // operation -> file
    for (const Block& b : ReadBlocks())
        for (const std::string& op : b.operations) {
            auto [it, added] = home.emplace(op, b.file);
            EXPECT_TRUE(added || it->second == b.file) << op << " is declared in two groups";
        }

    // Out-of-line definitions start in the first column; calls inside bodies are indented.
    const std::string scope = "SimManager::";
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
            continue;
        const std::string file = fs::relative(entry.path(), kSource).generic_string();
        std::istringstream text(ReadFile(entry.path()));
        std::string line;
        for (int n = 1; std::getline(text, line); ++n) {
            if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line.rfind("//", 0) == 0)
                continue;
            // The scoped name that is followed by '(' ("SimManager::Dinosaurs* SimManager::PoolOf(").
            std::string name;
            for (size_t at = line.find(scope); at != std::string::npos && name.empty();
                 at = line.find(scope, at + 1)) {
                size_t end = at + scope.size();
                if (end < line.size() && line[end] == '~')
                    ++end;
                while (end < line.size() && IsNameChar(line[end]))
                    ++end;
                if (end < line.size() && line[end] == '(')
                    name = line.substr(at + scope.size(), end - at - scope.size());
            }
            if (name.empty())
                continue;
            seen[name] = file;
            auto it = home.find(name);
            if (it == home.end()) {
                ADD_FAILURE() << file << ":" << n << ": " << name << " is declared in no block";
                continue;
            }
            EXPECT_EQ(file, it->second) << file << ":" << n << ": SimManager::" << name;
        }
    }
    // The scan itself must see the definitions it checks.
    EXPECT_EQ(seen["Awake"], kStartUpFile);
    EXPECT_EQ(seen["~SimManager"], kStartUpFile);
    EXPECT_EQ(seen["PoolOf"], "wildlife/sim_pools.cpp");
}

// Awake runs every group's hook once, in the order of the header's blocks.
TEST(HubLayout, AwakeCallsEverySetupHookInBlockOrder) {
    std::vector<std::string> hooks;
    for (const Block& b : ReadBlocks())
        hooks.insert(hooks.end(), b.setupHooks.begin(), b.setupHooks.end());
    std::string startUp = ReadFile(kSource / kStartUpFile);
    size_t awake = startUp.find("void SimManager::Awake() {");
    ASSERT_NE(awake, std::string::npos);
    std::istringstream body(startUp.substr(awake, startUp.find("\n}\n", awake) - awake));
    std::vector<std::string> called;
    std::string line;
    while (std::getline(body, line)) {
        const std::string call = "    Setup";
        if (line.rfind(call, 0) == 0 && line.size() > 7 && line.compare(line.size() - 3, 3, "();") == 0)
            called.push_back(line.substr(4, line.size() - 7));
    }
    EXPECT_FALSE(hooks.empty());
    EXPECT_EQ(called, hooks);
}

} // namespace
