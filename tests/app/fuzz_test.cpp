// Outside input thrown at every reader of it, seeded so a failure reproduces: mutated scenario files and
// journals, hostile values under every key the game reads back, damaged save files; and the kept corpus
// under tests/data/fuzz, each file with the message it must produce.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/host.h"
#include "app/journal.h"
#include "app/scenario.h"
#include "core/invariants.h"
#include "core/save_keys.h"
#include "platform/random.h"
#include "platform/store/key_value_store.h"
#include "quests/quest_giver.h"
#include "scene/game_scene.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::StoreValue;

// Paths in expected.txt are relative to this directory, and the last test walks it to find files
// that nobody listed.
const std::string kFuzzDir = std::string(WM_TEST_DATA_DIR) + "/fuzz";

// Binary mode keeps newlines as they are, so a file written here can later be compared byte for
// byte with the string it came from. Truncating matters where one path is reused, since a shorter
// save must not keep the tail of a longer one.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Lines(const std::string& text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The line number a reader's message starts with, or -1.
int LineOf(const std::string& message) {
    if (message.rfind("line ", 0) != 0)
        return -1;
    size_t digits = message.find_first_not_of("0123456789", 5);
    // Refuses a message with no digits, with nothing but digits, without ": " after them, or with
    // no words after that. The npos test must come before compare, which throws on a position past
    // the end. An index above 14 would mean ten digits or more; nine at most keep stoi from
    // overflowing.
    if (digits == 5 || digits == std::string::npos || message.compare(digits, 2, ": ") != 0 ||
        message.size() <= digits + 2 || digits > 14)
        return -1;
    return std::stoi(message.substr(5, digits - 5));
}

// Small damage of the kinds a hand, an editor or a disk does to a text file.
class TextMutator {
public:
    explicit TextMutator(uint64_t seed) : random_(seed) {}

    // Range leaves out its upper bound, so a text gets one to three edits, each made on the result
    // of the one before. A later edit may therefore damage what an earlier one put in.
    std::string Mutate(std::string text) {
        int edits = random_.Range(1, 4);
        for (int i = 0; i < edits; ++i)
            text = Once(std::move(text));
        return text;
    }

private:
    // Built once on first use, so the references that Token hands out stay valid. The list mixes
    // numbers at or past the edge of their types, blanks, line ends, odd bytes and overlong runs
    // with real words of both the scenario and the journal format. The real words let some mutants
    // get past the verb and fail, or pass, on their values. The zero byte is built by count
    // because a plain literal would end at it and come out empty.
    static const std::vector<std::string>& Tokens() {
        static const std::vector<std::string> kTokens = {"nan",
                                                         "-nan",
                                                         "inf",
                                                         "-inf",
                                                         "1e309",
                                                         "-1e309",
                                                         "1e-320",
                                                         "0x10",
                                                         "+1",
                                                         "-0",
                                                         "-1",
                                                         "0",
                                                         "1",
                                                         "0.5",
                                                         "1.0000001",
                                                         "2147483648",
                                                         "-2147483649",
                                                         "18446744073709551616",
                                                         "9223372036854775807",
                                                         std::string(400, '9'),
                                                         std::string(3000, 'x'),
                                                         "",
                                                         " ",
                                                         "\t",
                                                         "\r",
                                                         "\n",
                                                         "\n\n",
                                                         "\xff\xfe",
                                                         std::string(1, '\0'),
                                                         "#",
                                                         "wait",
                                                         "frames",
                                                         "press",
                                                         "hold",
                                                         "release",
                                                         "call",
                                                         "stick",
                                                         "key",
                                                         "tap",
                                                         "drag",
                                                         "teleport",
                                                         "dump",
                                                         "state",
                                                         "events",
                                                         "store",
                                                         "hud",
                                                         "W",
                                                         "Space",
                                                         "down",
                                                         "up",
                                                         "held",
                                                         "free",
                                                         "end",
                                                         "seed",
                                                         "save",
                                                         "touch-down",
                                                         "touch-up",
                                                         "touch-move",
                                                         "key-down",
                                                         "stick 0 1 held",
                                                         "LoadSave9",
                                                         "ToggleHUDPanel",
                                                         "Jump",
                                                         "Bad-Name",
                                                         "\xc3\xa9"};
        return kTokens;
    }

    // Any position from 0 up to and including the size, since the end is a valid place to insert,
    // erase or cut. Code that indexes a character with it must bring the size itself back into
    // range.
    size_t Pos(const std::string& text) {
        return text.empty() ? 0 : static_cast<size_t>(random_.Range(0, static_cast<int>(text.size()) + 1));
    }
    const std::string& Token() {
        return Tokens()[static_cast<size_t>(random_.Range(0, static_cast<int>(Tokens().size())))];
    }

    // Makes one edit, each of the eight kinds equally likely. All but the first must also cope
    // with an empty text, because an earlier edit may have cut everything away.
    std::string Once(std::string text) {
        switch (random_.Range(0, 8)) {
        case 0: // a byte changed to anything
            // The guard prevents a remainder by zero. The remainder itself folds the end position
            // back to the start: for "abc" a draw of 3 changes byte 0.
            if (!text.empty())
                text[Pos(text) % text.size()] = static_cast<char>(random_.Range(0, 256));
            break;
        case 1: // a token put in
            text.insert(Pos(text), Token());
            break;
        case 2: { // a word replaced by a token
            size_t at = Pos(text);
            // The position may fall inside a word, and then only the rest of that word is
            // replaced. On a space or newline the stretch is empty, so the token is simply
            // inserted there. With no separator left, everything to the end goes.
            size_t end = text.find_first_of(" \n", at);
            text.replace(at, (end == std::string::npos ? text.size() : end) - at, Token());
            break;
        }
        case 3: { // a stretch cut out
            size_t at = Pos(text);
            // Up to 39 bytes go, newlines included, so lines can be joined. erase stops at the end
            // of the text by itself, so the length needs no clamping.
            text.erase(at, static_cast<size_t>(random_.Range(1, 40)));
            break;
        }
        case 4: { // a line doubled
            // Finds the start of the line around the position, then copies it with its newline. In
            // "ab\ncd\n" position 4 finds the newline at 2, so "cd\n" is copied in at 3. A last
            // line without a newline is doubled onto itself: "cd" becomes "cdcd".
            size_t at = text.rfind('\n', Pos(text));
            at = at == std::string::npos ? 0 : at + 1;
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            text.insert(at, line);
            break;
        }
        case 5: // cut short
            // The position never exceeds the size, so this can only shorten the text or leave it
            // alone, never pad it.
            text.resize(Pos(text));
            break;
        case 6: // line ends of another system
            // After the insertion the newline sits at at + 1, so the search must go on from at +
            // 2. Starting one earlier would find the same newline again and never finish.
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.insert(at, "\r");
            break;
        default: // a line of tokens added
            text.insert(Pos(text), "\n" + Token() + " " + Token() + " " + Token() + "\n");
            break;
        }
        return text;
    }

    platform::Random random_;
};

// ---- Scenario files ----

// Every number a parsed command carries is finite and inside the bounds its verb allows, so nothing past
// the parser meets a NaN, a huge wait or a coordinate off any screen.
void ExpectCommandInBounds(const app::ScenarioCommand& c) {
    using V = app::ScenarioCommand::Verb;
    // An ASSERT leaves only this function, not the test that called it, so the caller looks at
    // HasFailure afterwards to stop.
    for (double a : c.args)
        ASSERT_TRUE(std::isfinite(a)) << "line " << c.line;
    // Checks n arguments starting at index from against one closed range. The count is asserted
    // first so the loop can't read past the arguments; that ASSERT leaves only the lambda.
    auto within = [&](size_t from, size_t n, double lo, double hi) {
        ASSERT_GE(c.args.size(), from + n) << "line " << c.line;
        for (size_t i = from; i < from + n; ++i) {
            EXPECT_GE(c.args[i], lo) << "line " << c.line;
            EXPECT_LE(c.args[i], hi) << "line " << c.line;
        }
    };
    switch (c.verb) {
    case V::Wait:
        within(0, 1, 0, app::kMaxSeconds);
        break;
    case V::Frames:
        within(0, 1, 0, app::kMaxFrames);
        break;
    case V::Stick:
        within(0, 2, -1, 1);
        break;
    case V::Tap:
        within(0, 2, -app::kMaxScreenCoordinate, app::kMaxScreenCoordinate);
        break;
    case V::Drag:
        // The first four values are the two screen points and the fifth is the time in seconds, so
        // they need different ranges. In "drag 0 0 1280 720 0.25" the time is args[4], 0.25.
        within(0, 4, -app::kMaxScreenCoordinate, app::kMaxScreenCoordinate);
        within(4, 1, 0, app::kMaxSeconds);
        break;
    case V::Teleport:
        within(0, 3, -app::kMaxWorldCoordinate, app::kMaxWorldCoordinate);
        break;
    // The verbs not listed have no range of their own here; any number they carry has still passed
    // the finite check above.
    default:
        break;
    }
}

// The handwritten script must stay last: the test that plays mutants takes it with back().
std::vector<std::string> ScenarioSeeds() {
    std::vector<std::string> seeds;
    for (const char* name : {"tour.txt", "screenshot.txt"})
        seeds.push_back(support::ReadBytes(scene::AssetsDir() + "/scenarios/" + name));
    // Every verb at least once, with the widest values allowed.
    seeds.push_back("# all verbs\nwait 0.5\nframes 3\npress Jump\nhold StartEating\nrelease StartEating\n"
                    "call LoadSave2\nstick -1 1\nstick 0 0\nkey W down\nkey Space up\ntap 100000 -100000\n"
                    "drag 0 0 1280 720 0.25\nteleport -100000 0 100000\ndump state\ndump events\n");
    return seeds;
}

TEST(Fuzz, MutatedScenariosParseInBoundsOrAreRefusedWithTheirLine) {
    const std::vector<std::string> seeds = ScenarioSeeds();
    TextMutator mutate(20261224);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        // The seeds are taken in turn, so each of the three is the base for about a third of the
        // rounds.
        const std::string text = mutate.Mutate(seeds[static_cast<size_t>(round) % seeds.size()]);
        try {
            for (const app::ScenarioCommand& c : app::ParseScenario(text)) {
                ExpectCommandInBounds(c);
                EXPECT_GE(c.line, 1);
                EXPECT_LE(c.line, Lines(text));
            }
        } catch (const app::ScenarioError& e) {
            ++refused;
            // LineOf gives -1 for a message that doesn't open with a line number, so the lower
            // bound below also checks the form of the message. The number in the text must agree
            // with the one the exception carries.
            int line = LineOf(e.what());
            EXPECT_GE(line, 1) << e.what();
            EXPECT_LE(line, Lines(text)) << e.what();
            EXPECT_EQ(e.line(), line);
            // The tokens include one of 3000 bytes, so a reader that quoted the whole offending
            // word would fail here.
            EXPECT_LT(std::string(e.what()).size(), 400u) << "a message quotes only the start of a token";
        }
        // Stops at the first bad round and prints its text, so one fault doesn't repeat through
        // thousands of rounds and the input that caused it is at hand.
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round << ", text:\n" << text;
            return;
        }
    }
    // The mutations must reach the refusals, or the test proves nothing about them.
    EXPECT_GT(refused, 1000);
    // At least one mutant must also be accepted, or the bounds checks in the loop never ran.
    EXPECT_LT(refused, 4000);
}

// Mutants that parse are also played, briefly: a command that the game cannot carry out is refused by its
// line, never a crash.
TEST(Fuzz, MutatedShortScenariosPlayOrStopAtTheirLine) {
    std::string seed = ScenarioSeeds().back();
    size_t teleport = seed.find("teleport");
    // Cuts the teleport line together with its newline. Scripts that teleport are skipped below,
    // so leaving it in would waste most of the rounds.
    seed.erase(teleport, seed.find('\n', teleport) + 1 - teleport);
    TextMutator mutate(77);
    support::TempDir dir("wm-fuzz-");
    auto file = platform::OpenSqliteStore(dir.File("save.db"));
    // One host and one save serve every round, so each script starts from whatever the scripts
    // before it left behind. A violation may need more than the last text to reproduce.
    app::HeadlessHost host(*file, 3);
    int played = 0;
    // Ends after twelve played scripts, with 400 attempts as the limit; the count after the loop
    // fails if the limit was reached first.
    for (int round = 0; round < 400 && played < 12; ++round) {
        std::string text = mutate.Mutate(seed);
        std::vector<app::ScenarioCommand> script;
        try {
            script = app::ParseScenario(text);
        } catch (const app::ScenarioError&) {
            continue;
        }
        // Estimates how long the script would run before it is played. Wait and drag both have
        // their seconds as the last argument, and frames count at 60 a second. The unchanged seed
        // comes to 0.5 + 3/60 + 0.25 = 0.8 seconds, while a mutant that waits 99 is passed over.
        double seconds = 0;
        for (const app::ScenarioCommand& c : script) {
            if (c.verb == app::ScenarioCommand::Verb::Wait || c.verb == app::ScenarioCommand::Verb::Drag)
                seconds += c.args.back();
            if (c.verb == app::ScenarioCommand::Verb::Frames)
                seconds += c.args[0] / 60.0;
        }
        // A teleport may put the horse anywhere, off the world too: that is the host's doing, not the game's.
        bool teleports = std::any_of(script.begin(), script.end(), [](const app::ScenarioCommand& c) {
            return c.verb == app::ScenarioCommand::Verb::Teleport;
        });
        if (seconds > 3.0 || teleports)
            continue;
        ++played;
        std::ostringstream out;
        try {
            host.RunScenario(script, out);
        } catch (const app::ScenarioError& e) {
            // Being refused in the middle of play is a fair outcome, provided the message names
            // the line.
            EXPECT_GE(LineOf(e.what()), 1) << e.what() << "\n" << text;
        }
        std::vector<invariants::Violation> broken = invariants::Check(host.scene(), nullptr);
        for (const invariants::Violation& v : broken)
            ADD_FAILURE() << invariants::RuleName(v.rule) << ": " << v.detail << "\nafter:\n" << text;
        // The next round would play on in the same broken scene and report the same violation
        // against a text that had no part in it.
        if (!broken.empty())
            return;
    }
    EXPECT_GE(played, 12);
}

// ---- Journals ----

TEST(Fuzz, MutatedJournalsParseInOrderOrAreRefusedWithTheirLine) {
    const std::string journal =
        "wildmane-journal 1\nseed 9\nsave 0123456789abcdef\n0 stick -0.25 1 held\n"
        "0 touch-down 7 1130.5 640\n3 touch-move 7 1 2\n4 touch-up 7\n5 key-down Space\n"
        "6 key-up Back\n7 press Jump\n7 hold StartEating\n8 release StartEating\n"
        "9 call LoadSave2\n9 teleport 1.5 -2 3\n10 dump events\nend 12\n";
    TextMutator mutate(4242);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string text = mutate.Mutate(journal);
        try {
            app::Journal j = app::ParseJournal(text);
            // Frames may repeat but never go back: the seed has two events on frame 7 and two on
            // frame 9. With no entries this stays 0, and the end frame is then checked against
            // that.
            int64_t last = 0;
            for (const app::JournalEntry& e : j.entries) {
                EXPECT_GE(e.frame, last);
                last = e.frame;
                // Checked for every entry whatever its kind, so the fields a kind doesn't use must
                // be finite too.
                EXPECT_TRUE(std::isfinite(e.input.position.x) && std::isfinite(e.input.position.y));
                EXPECT_TRUE(std::isfinite(e.at.x) && std::isfinite(e.at.y) && std::isfinite(e.at.z));
                // What it wrote reads back as the same entry.
                app::Journal again =
                    app::ParseJournal("wildmane-journal 1\nseed 1\n" + std::to_string(e.frame) + " " +
                                      app::FormatEntry(e) + "\nend " + std::to_string(e.frame) + "\n");
                // In the test body an ASSERT ends the whole test, so the index on the next line is
                // never reached with an empty list.
                ASSERT_EQ(again.entries.size(), 1u);
                // The entries are compared as text: writing, reading and writing again must give
                // the same line.
                EXPECT_EQ(app::FormatEntry(again.entries[0]), app::FormatEntry(e));
            }
            EXPECT_GE(j.endFrame, last);
        } catch (const app::JournalError& e) {
            ++refused;
            int line = LineOf(e.what());
            EXPECT_GE(line, 1) << e.what();
            EXPECT_LE(line, Lines(text)) << e.what();
        }
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round << ", text:\n" << text;
            return;
        }
    }
    EXPECT_GT(refused, 1000);
    // Some mutants must be accepted as well, or the order and read-back checks above were never
    // reached.
    EXPECT_LT(refused, 4000);
}

// ---- Values in the save ----

// Every key the game reads back, for every slot, pack record, herd slot, index and quest giver.
std::vector<std::string> EveryKey(const std::vector<std::string>& giverNames) {
    // These two keys belong to no slot, so they are listed once. The rest are asked of SaveKeys
    // slot by slot, and the giver names are needed because some keys depend on them.
    std::vector<std::string> keys = {SaveKeys::SavedGameIndex(), SaveKeys::CameraStyle()};
    for (int s = 0; s < SaveKeys::kSlots; ++s) {
        std::vector<std::string> slot = SaveKeys(s, 0).ReadBackKeys(giverNames);
        keys.insert(keys.end(), slot.begin(), slot.end());
    }
    return keys;
}

// Draws the type first, each with a chance of one in three, then a value of that type. The key is
// not considered, so a number the game expects may well turn out to be a string.
StoreValue Hostile(platform::Random& r) {
    static const int32_t kInts[] = {
        INT32_MIN, INT32_MIN + 1, -100,          -1,       0, 1, 2, 3, 4, 5, 6, 7, 15, 99, 100, 101, 200, 201,
        1000,      1 << 20,       INT32_MAX - 1, INT32_MAX};
    // Covers both signs of NaN, infinity and zero, the smallest normal and the largest floats, and
    // 1e-40, which is too small to be a normal float.
    static const float kFloats[] = {NAN,    -NAN, INFINITY, -INFINITY, -0.0f, 0.0f, FLT_MIN, -FLT_MIN,
                                    1e-40f, 0.5f, 1.0f,     1.5f,      -1.0f, 1e9f, FLT_MAX, -FLT_MAX};
    static const std::string kStrings[] = {"",
                                           "0",
                                           "1",
                                           "nan",
                                           "-1",
                                           "2147483648",
                                           std::string(20000, 'x'),
                                           "\xff\xfe\xfd",
                                           std::string("a\0b", 3),
                                           "1,1,1,1",
                                           "AACAPwAAgD8=",
                                           "AAAAAAAAwH8AAMB/AADAfwAAwH8="};
    switch (r.Range(0, 3)) {
    case 0:
        return kInts[r.Range(0, static_cast<int>(std::size(kInts)))];
    case 1:
        return kFloats[r.Range(0, static_cast<int>(std::size(kFloats)))];
    default:
        return kStrings[r.Range(0, static_cast<int>(std::size(kStrings)))];
    }
}

// Uses the setter that matches the type held, so the value is planted under its own type and not
// converted on the way in.
void Plant(platform::KeyValueStore& store, const std::string& key, const StoreValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v))
        store.SetInt(key, *i);
    else if (const auto* f = std::get_if<float>(&v))
        store.SetFloat(key, *f);
    else
        store.SetString(key, std::get<std::string>(v));
}

// A missing key counts as changed. Comparing floats by their bytes lets a NaN equal itself and
// also tells -0.0 from 0.0, which == would not. For the rest the variant comparison needs the same
// type as well as the same value, so the number 1 and the string "1" differ.
bool SameValue(const std::optional<StoreValue>& a, const StoreValue& b) {
    if (!a)
        return false;
    // NaN is planted too: bit for bit, not by ==.
    if (const auto* fa = std::get_if<float>(&*a))
        if (const auto* fb = std::get_if<float>(&b))
            return std::memcmp(fa, fb, sizeof(float)) == 0;
    return *a == b;
}

// A save whose every key the game reads may hold anything of any type: the game starts on it, plays, and
// every invariant holds; what the game never wrote is still there as it was, so reading never rewrites.
TEST(Fuzz, HostileValuesUnderEveryKeyNeitherCrashNorBreakTheGameNorChangeTheSave) {
    std::vector<std::string> givers;
    {
        // A throwaway game on an empty store, run only to learn the quest givers' names, from
        // which their save keys are made.
        platform::MemoryStore blank;
        app::HeadlessHost probe(blank, 1);
        for (QuestGiver* g : probe.scene().FindComponents<QuestGiver>(true))
            givers.push_back(g->questGiverName);
    }
    ASSERT_FALSE(givers.empty());
    const std::vector<std::string> keys = EveryKey(givers);
    platform::Random r(31337);
    support::TempDir dir("wm-fuzz-");
    for (int round = 0; round < 8; ++round) {
        const std::string path = dir.File("save" + std::to_string(round) + ".db");
        // The same key can be drawn more than once. The map keeps the last value, as the store
        // does, so the comparison at the end is with what was really left in the file.
        std::map<std::string, StoreValue> planted;
        {
            auto file = platform::OpenSqliteStore(path);
            // Mostly the played slot, with a fair chance of another slot being played instead.
            int slot = r.Range(0, 3) == 0 ? r.Range(0, SaveKeys::kSlots) : 0;
            file->SetInt(SaveKeys::SavedGameIndex(), slot);
            for (int n = 0; n < 260; ++n) {
                const std::string& key = keys[static_cast<size_t>(r.Range(0, static_cast<int>(keys.size())))];
                // Three times out of four the slot index is left alone, so the slot chosen above
                // is usually the one played. The fourth time a hostile value replaces it.
                if (key == SaveKeys::SavedGameIndex() && r.Range(0, 4) != 0)
                    continue;
                // Slot keys start with their slot's digit, so with slot 0 "0AnimalsKilled" is kept
                // and the same key of slot 1 is passed over. Keys that start with a letter belong
                // to no slot and are kept. This spends the draws on values the chosen slot can
                // read. The cast is needed because isalpha is undefined for negative characters.
                if (key[0] != static_cast<char>('0' + slot) &&
                    !std::isalpha(static_cast<unsigned char>(key[0])))
                    continue;
                StoreValue v = Hostile(r);
                Plant(*file, key, v);
                planted[key] = v;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // The store that did the planting was closed at the end of its block, so the game reads
        // the values back from the file.
        auto file = platform::OpenSqliteStore(path);
        // The host is given the ledger in place of the file, so its writes pass through it and
        // their keys are noted. It refers to the file and the host to it, so they must be declared
        // in this order to be destroyed in the reverse.
        invariants::StoreLedger ledger(*file);
        app::HeadlessHost host(ledger, static_cast<uint64_t>(round) + 1);
        std::ostringstream out;
        host.RunScenario(app::ParseScenario("wait 1\nstick 0 1\nwait 1.5\npress Jump\nwait 0.5\n"), out);
        std::vector<invariants::Violation> broken = invariants::Check(host.scene(), &ledger);
        for (const invariants::Violation& v : broken)
            ADD_FAILURE() << invariants::RuleName(v.rule) << ": " << v.detail;
        host.Finish();
        for (const auto& [key, value] : planted) {
            // Compared after Finish, so changes made while the run closes count too. Keys the game
            // wrote may hold anything by now; the others are read from the file itself and must
            // match what was planted.
            if (!ledger.written().count(key)) {
                EXPECT_TRUE(SameValue(file->Get(key), value)) << "'" << key << "' changed without a write";
            }
        }
        if (HasFailure()) {
            std::string what;
            for (const auto& [key, value] : planted)
                what += key + " ";
            ADD_FAILURE() << "planted: " << what;
            return;
        }
    }
}

// ---- Damaged save files ----

// A save the game wrote, then damaged byte by byte: either it opens and the game plays on it, or it is
// refused by its path and left exactly as it was.
TEST(Fuzz, DamagedSaveFilesAreRefusedUntouchedOrPlayed) {
    support::TempDir dir("wm-fuzz-");
    const std::string original = dir.File("original.db");
    {
        // The block closes the store before its bytes are read below.
        auto file = platform::OpenSqliteStore(original);
        app::HeadlessHost host(*file, 5);
        host.RunSeconds(1.0);
        for (int i = 0; i < 200; ++i) // enough pages for damage to land in the middle of the table
            file->SetString("0Note" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
        host.Finish();
    }
    const std::string good = support::ReadBytes(original);
    ASSERT_GT(good.size(), 8192u);
    // SQLite may keep recent writes in a "-wal" file beside the database. If one still held data,
    // the bytes read above would be an incomplete save and every round would start from that.
    ASSERT_FALSE(fs::exists(original + "-wal") && fs::file_size(original + "-wal") > 0)
        << "the finished save must be whole in its one file";
    platform::Random r(99);
    int opened = 0, refused = 0, played = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        switch (r.Range(0, 5)) {
        case 0: // bytes scattered anywhere
            for (int n = r.Range(1, 16); n > 0; --n)
                bytes[static_cast<size_t>(r.Range(0, static_cast<int>(bytes.size())))] =
                    static_cast<char>(r.Range(0, 256));
            break;
        case 1: // the header
            // Flips exactly one bit in the first 100 bytes, the length of an SQLite file header.
            bytes[static_cast<size_t>(r.Range(0, 100))] ^= static_cast<char>(1 << r.Range(0, 8));
            break;
        case 2: // a page scribbled over
            // Starts at a multiple of 4096 and writes one repeated value over up to 4095 bytes.
            // The division drops a partial last page, so the stretch stays inside the file: 20480
            // bytes give starts at pages 0 to 4.
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(
                                            r.Range(0, static_cast<int>(bytes.size() / 4096)) * 4096),
                        r.Range(1, 4096), static_cast<char>(r.Range(0, 256)));
            break;
        case 3: // cut short
            // Keeps at least one byte and always loses at least one, so the file is never empty
            // and never whole.
            bytes.resize(static_cast<size_t>(r.Range(1, static_cast<int>(bytes.size()))));
            break;
        default: // grown by garbage
            for (int n = r.Range(1, 5000); n > 0; --n)
                bytes.push_back(static_cast<char>(r.Range(0, 256)));
            break;
        }
        const std::string path = dir.File("damaged.db");
        // Every round reuses the same path. SQLite would take side files left by an earlier round
        // as belonging to the new database and could mix their contents into it.
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        WriteBytes(path, bytes);
        // Declared inside the loop so the store is closed before the next round overwrites its
        // file.
        std::unique_ptr<platform::KeyValueStore> store;
        try {
            store = platform::OpenSqliteStore(path);
        } catch (const platform::StoreError& e) {
            ++refused;
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            // Opening must not repair, convert or truncate a file that it then refuses, so the
            // player's save remains as it was found.
            EXPECT_EQ(support::ReadBytes(path), bytes) << "round " << round << ": a refused save was changed";
            continue;
        }
        ++opened;
        // Some of those that open are played for a moment: whatever they still hold must not crash the game.
        if (played < 6 && r.Range(0, 4) == 0) {
            ++played;
            app::HeadlessHost host(*store, 1);
            host.RunSeconds(0.5);
            for (const invariants::Violation& v : invariants::Check(host.scene(), nullptr))
                ADD_FAILURE() << "round " << round << ": " << invariants::RuleName(v.rule) << ": "
                              << v.detail;
            host.Finish();
        }
    }
    // Both outcomes must be common among the 300 rounds, or one half of the promise was hardly
    // tested.
    EXPECT_GT(refused, 30);
    EXPECT_GT(opened, 30);
}

// ---- The kept corpus ----

struct CorpusCase {
    std::string file;    // under tests/data/fuzz
    std::string message; // a part of what must be said about it
};

// Each useful line is a path, a tab and the message. Only the first tab splits, so the message may
// contain more. Blank lines, lines starting with # and lines without a tab are skipped. If the
// file can't be opened the list comes back empty, which the test below treats as a failure.
std::vector<CorpusCase> Corpus() {
    std::ifstream in(kFuzzDir + "/expected.txt");
    std::vector<CorpusCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return cases;
}

// Each kept file is refused with its message (scenarios, journals, damaged saves), or for planted values,
// the game plays on with the value each reader falls back to.
TEST(Fuzz, EveryKeptCaseProducesItsMessage) {
    const std::vector<CorpusCase> cases = Corpus();
    ASSERT_FALSE(cases.empty()) << kFuzzDir << "/expected.txt";
    std::set<std::string> listed;
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        listed.insert(c.file);
        const std::string path = kFuzzDir + "/" + c.file;
        const std::string bytes = support::ReadBytes(path);
        // Each branch leaves here what its reader said, or "accepted" or "opened" if it raised no
        // complaint, so one comparison at the end serves them all.
        std::string said;
        if (c.file.rfind("scenarios/", 0) == 0) {
            try {
                app::ParseScenario(bytes);
                said = "accepted";
            } catch (const app::ScenarioError& e) {
                said = e.what();
            }
        } else if (c.file.rfind("journals/", 0) == 0) {
            try {
                app::ParseJournal(bytes);
                said = "accepted";
            } catch (const app::JournalError& e) {
                said = e.what();
            }
        } else if (c.file.rfind("saves/", 0) == 0 && c.file.ends_with(".db")) {
            // The save is opened as a copy in a temporary directory, so nothing that opening does
            // can reach the kept file.
            support::TempDir dir("wm-fuzz-");
            const std::string copy = dir.File("save.db");
            WriteBytes(copy, bytes);
            try {
                // The returned store isn't kept, so it is closed at once, before the copy is read
                // back below.
                platform::OpenSqliteStore(copy);
                said = "opened";
            } catch (const platform::StoreError& e) {
                said = e.what();
            }
            EXPECT_EQ(support::ReadBytes(copy), bytes) << "a refused save was changed";
        } else if (c.file.rfind("saves/", 0) == 0 && c.file.ends_with(".keys")) {
            // KEY int|float|string VALUE per line, planted in a new save; the message is "FIELD = VALUE" of
            // the state dump after a second of play.
            platform::MemoryStore store;
            std::istringstream lines(bytes);
            std::string key, type, value;
            // Reading by words means a string value can be neither empty nor contain blanks.
            while (lines >> key >> type >> value) {
                if (type == "int")
                    store.SetInt(key, static_cast<int32_t>(std::stoll(value)));
                else if (type == "float")
                    store.SetFloat(key, std::stof(value));
                else
                    store.SetString(key, value);
            }
            app::HeadlessHost host(store, 1);
            host.RunSeconds(1.0);
            nlohmann::json state = host.DumpSection("state");
            size_t eq = c.message.find(" = ");
            ASSERT_NE(eq, std::string::npos) << "a planted case expects FIELD = VALUE";
            // The field is a path into the state, with slashes between levels and no leading one:
            // "position/1" becomes the pointer "/position/1", the second number of the position. A
            // path that isn't there reads as "absent", so a case can expect that too.
            nlohmann::json::json_pointer field("/" + c.message.substr(0, eq));
            said = c.message.substr(0, eq) + " = " + (state.contains(field) ? state[field].dump() : "absent");
            for (const invariants::Violation& v : invariants::Check(host.scene(), nullptr))
                ADD_FAILURE() << invariants::RuleName(v.rule) << ": " << v.detail;
        } else {
            ADD_FAILURE() << "no reader for " << c.file;
            continue;
        }
        // The expected message need only be a part of what was said, so a line in expected.txt can
        // leave out details such as the temporary path.
        EXPECT_NE(said.find(c.message), std::string::npos) << "said: " << said;
    }
    // A file in the corpus with no expected message would be tested by nothing.
    for (const auto& entry : fs::recursive_directory_iterator(kFuzzDir)) {
        if (entry.is_regular_file() && entry.path().filename() != "expected.txt") {
            // The path is made relative to the corpus directory so that it has the same form as
            // the first column of expected.txt.
            EXPECT_TRUE(listed.count(fs::relative(entry.path(), kFuzzDir).string()))
                << entry.path() << " has no line in expected.txt";
        }
    }
}

} // namespace
