/*
 * Turns recorded events into text lines and back, and writes new recordings while the game runs.
 * FormatEntry gives the words of one event and JournalWriter puts the frame number in front;
 * ParseJournal reads the same words, so a change to a verb or its operands must be made on both
 * sides. A writer puts out the header on construction, entries through Write and the closing line
 * through Finish, and the parser refuses text without that closing line. StartJournal ties a
 * recording to its save by comparing or storing a digest of the store.
 */
#include "app/journal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/scenario.h"
#include "platform/float_json.h"
#include "platform/store/key_value_store.h"

namespace app {

using platform::InputEvent;

JournalError::JournalError(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what) {}

namespace {

// The parser compares the entire first line with this, so even a trailing space makes it refuse
// the journal.
constexpr const char* kMagic = "wildmane-journal 1";

struct KeyName {
    const char* name;
    platform::KeyCode code;
};
// Read both ways: NameOfKey goes from code to name, ParseJournal from name to code. The parser's
// unknown-key message spells the names out by itself, so a new key must be added there too.
constexpr KeyName kKeys[] = {{"W", platform::KeyCode::W},       {"A", platform::KeyCode::A},
                             {"S", platform::KeyCode::S},       {"D", platform::KeyCode::D},
                             {"Back", platform::KeyCode::Back}, {"Space", platform::KeyCode::Space}};

// A code outside the table comes out as "?", a name ParseJournal does not accept.
const char* NameOfKey(int code) {
    for (const KeyName& k : kKeys)
        if (static_cast<int>(k.code) == code)
            return k.name;
    return "?";
}

std::string F(float v) {
    return platform::ShortestFloatText(v);
}

// Splits on runs of whitespace, so indentation and doubled spaces do not matter and a blank line
// gives an empty vector.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// True only if the number uses up the whole token: for "12x" from_chars stops at the x, p is short
// of the end and the result is false, though v already holds 12. A value too large for T is
// refused as well, and so is a minus sign when T is unsigned.
template <typename T> bool Whole(const std::string& s, T& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// from_chars accepts "inf" and "nan", hence the isfinite test; a NaN would slip through the bound
// test, because comparing it with anything is false.
float Float(const std::string& s, int line, double bound) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) ||
        std::fabs(v) > bound)
        throw JournalError(line, "expected a number within +-" +
                                     std::to_string(static_cast<long long>(bound)) + ", got " + Quote(s));
    return v;
}

int Finger(const std::string& s, int line) {
    int v = 0;
    if (!Whole(s, v) || v < 0 || v > 1000)
        throw JournalError(line, "expected a finger number from 0 to 1000, got " + Quote(s));
    return v;
}

bool IsEntryName(const std::string& s) {
    if (s.empty() || s.size() > 200)
        return false;
    // The cast is needed because isalnum is undefined for a negative char, which bytes above 127
    // can be.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

} // namespace

// The operand order is the one ParseJournal indexes by position: finger 7 going down at (1130,
// 640) becomes "touch-down 7 1130 640", and a stick ends in "held" or "free".
std::string FormatEntry(const JournalEntry& e) {
    using K = JournalEntry::Kind;
    switch (e.kind) {
    case K::Input: {
        const InputEvent& i = e.input;
        switch (i.kind) {
        case InputEvent::Kind::KeyDown:
            return std::string("key-down ") + NameOfKey(i.code);
        case InputEvent::Kind::KeyUp:
            return std::string("key-up ") + NameOfKey(i.code);
        case InputEvent::Kind::TouchDown:
            return "touch-down " + std::to_string(i.code) + " " + F(i.position.x) + " " + F(i.position.y);
        case InputEvent::Kind::TouchMove:
            return "touch-move " + std::to_string(i.code) + " " + F(i.position.x) + " " + F(i.position.y);
        case InputEvent::Kind::TouchUp:
            return "touch-up " + std::to_string(i.code);
        case InputEvent::Kind::Stick:
            return "stick " + F(i.position.x) + " " + F(i.position.y) + (i.held ? " held" : " free");
        }
        // Reached only by a kind that has no case above. Leaving out a default lets compilers warn
        // when a new kind is not handled.
        return "?";
    }
    case K::Press:
        return "press " + e.word;
    case K::Hold:
        return "hold " + e.word;
    case K::Release:
        return "release " + e.word;
    case K::Call:
        return "call " + e.word;
    case K::Teleport:
        return "teleport " + F(e.at.x) + " " + F(e.at.y) + " " + F(e.at.z);
    case K::Dump:
        return "dump " + e.word;
    }
    return "?";
}

// Goes through the text once and throws at the first bad line, so a caller gets a whole Journal or
// none. The seed and save lines may stand anywhere between the first line and the end line, and a
// repeated one replaces the earlier value. The save line may be missing; saveDigest then stays
// empty and StartJournal skips its comparison.
Journal ParseJournal(const std::string& text) {
    using K = JournalEntry::Kind;
    Journal j;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool ended = false, haveSeed = false;
    int64_t last = 0;
    while (std::getline(in, raw)) {
        ++line;
        // getline removes only the line feed. Without this, a journal with Windows line endings
        // would fail the exact comparison of its first line.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::vector<std::string> t = Tokens(raw);
        if (line == 1) {
            if (raw != kMagic)
                throw JournalError(line, "not a journal: expected '" + std::string(kMagic) + "'");
            continue;
        }
        // Tested before `ended`, so blank lines may follow the end line while other text may not.
        if (t.empty())
            continue;
        if (ended)
            throw JournalError(line, "nothing may follow the end line");
        if (t[0] == "seed") {
            if (t.size() != 2 || !Whole(t[1], j.seed))
                throw JournalError(line, "seed takes a whole number from 0 to 18446744073709551615");
            haveSeed = true;
            continue;
        }
        if (t[0] == "save") {
            if (t.size() != 2)
                throw JournalError(line, "save takes the digest of the save");
            j.saveDigest = t[1];
            continue;
        }
        if (t[0] == "end") {
            // Whole must run first because it fills endFrame for the later tests. With a last
            // event at frame 360, "end 360" is accepted and "end 359" is refused.
            if (t.size() != 2 || !Whole(t[1], j.endFrame) || j.endFrame < last ||
                j.endFrame > static_cast<int64_t>(kMaxFrames))
                throw JournalError(line,
                                   "end takes the frame the run ended at, no earlier than its last event");
            ended = true;
            continue;
        }
        int64_t frame = 0;
        if (!Whole(t[0], frame) || frame < 0 || frame > static_cast<int64_t>(kMaxFrames))
            throw JournalError(line, "expected a frame number, 'seed', 'save' or 'end', got " + Quote(t[0]));
        // Equal frames are allowed, since several events can precede the same frame; they keep
        // their order in the file.
        if (frame < last)
            throw JournalError(line, "frame " + std::to_string(frame) + " comes before frame " +
                                         std::to_string(last));
        last = frame;
        if (t.size() < 2)
            throw JournalError(line, "a frame number needs an event after it");
        JournalEntry e;
        e.frame = frame;
        e.line = line;
        const std::string& verb = t[1];
        // Counts the values after the frame and the verb: "300 touch-down 7 1130 640" has five
        // tokens and passes need(3). Each branch calls it before touching t[2] or later, which
        // keeps those indexes in range.
        auto need = [&](size_t n) {
            if (t.size() != n + 2)
                throw JournalError(line, Quote(verb) + " takes " + std::to_string(n) + " values, got " +
                                             std::to_string(t.size() - 2));
        };
        // The input verbs fill only e.input and leave e.kind at its default, Input; the host
        // actions further down set e.kind.
        if (verb == "key-down" || verb == "key-up") {
            need(1);
            e.input.kind = verb == "key-down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            bool known = false;
            for (const KeyName& k : kKeys)
                if (t[2] == k.name) {
                    e.input.code = static_cast<int>(k.code);
                    known = true;
                }
            if (!known)
                throw JournalError(line, "unknown key " + Quote(t[2]) + " (keys: W, A, S, D, Back, Space)");
        } else if (verb == "touch-down" || verb == "touch-move") {
            need(3);
            e.input.kind = verb == "touch-down" ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchMove;
            e.input.code = Finger(t[2], line);
            e.input.position = platform::Vec2(Float(t[3], line, kMaxScreenCoordinate),
                                              Float(t[4], line, kMaxScreenCoordinate));
        } else if (verb == "touch-up") {
            need(1);
            e.input.kind = InputEvent::Kind::TouchUp;
            e.input.code = Finger(t[2], line);
        } else if (verb == "stick") {
            need(3);
            e.input.kind = InputEvent::Kind::Stick;
            e.input.position = platform::Vec2(Float(t[2], line, 1.0), Float(t[3], line, 1.0));
            if (t[4] != "held" && t[4] != "free")
                throw JournalError(line, "a stick is 'held' or 'free', got " + Quote(t[4]));
            e.input.held = t[4] == "held";
        } else if (verb == "press" || verb == "hold" || verb == "release" || verb == "call") {
            need(1);
            if (!IsEntryName(t[2]))
                throw JournalError(line, Quote(t[2]) + " is not an entry point's name");
            e.kind = verb == "press"     ? K::Press
                     : verb == "hold"    ? K::Hold
                     : verb == "release" ? K::Release
                                         : K::Call;
            e.word = t[2];
        } else if (verb == "teleport") {
            need(3);
            e.kind = K::Teleport;
            e.at =
                platform::Vec3(Float(t[2], line, kMaxWorldCoordinate), Float(t[3], line, kMaxWorldCoordinate),
                               Float(t[4], line, kMaxWorldCoordinate));
        } else if (verb == "dump") {
            need(1);
            if (t[2] != "store" && t[2] != "hud" && t[2] != "state" && t[2] != "events")
                throw JournalError(line, "dump takes store, hud, state or events");
            e.kind = K::Dump;
            e.word = t[2];
        } else {
            throw JournalError(line, "unknown event " + Quote(verb));
        }
        j.entries.push_back(std::move(e));
    }
    if (line == 0)
        throw JournalError(1, "the journal is empty");
    // Finish writes the end line last, so its absence shows that the recording did not get that
    // far.
    if (!ended)
        throw JournalError(line, "the journal has no end line: the recording was cut short");
    if (!haveSeed)
        throw JournalError(2, "the journal names no seed");
    return j;
}

// The result depends on the order in which All() lists the entries, so two stores match only if
// they list the same contents in the same order.
std::string StoreDigest(const platform::KeyValueStore& store) {
    // FNV-1a over every key with its typed value.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // Closes each string with a byte that does not occur in UTF-8 text, so that "ab" then "c"
        // hashes differently from "a" then "bc".
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    for (const auto& [key, value] : store.All()) {
        mix(key);
        // The leading letter keeps types apart: the integer 1 is mixed as "i1", the string "1" as
        // "s1". The last branch expects a string and std::get would throw for another type.
        if (const auto* i = std::get_if<int32_t>(&value))
            mix("i" + std::to_string(*i));
        else if (const auto* f = std::get_if<float>(&value))
            mix("f" + platform::ShortestFloatText(*f));
        else
            mix("s" + std::get<std::string>(value));
    }
    // Sixteen hex digits and the terminator take 17 of these bytes.
    char b[20];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

// Opening truncates, so an earlier journal at this path is lost at once. Binary mode keeps line
// ends as a single byte on every platform.
JournalWriter::JournalWriter(const std::string& path, uint64_t seed, const std::string& saveDigest)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_)
        throw std::runtime_error("cannot write the journal '" + path + "'");
    out_ << kMagic << '\n' << "seed " << seed << '\n' << "save " << saveDigest << '\n';
}

// Frames must not decrease from call to call, or ParseJournal will refuse the result. A failed
// write is not reported here: the stream stays in its failed state and Finish throws.
void JournalWriter::Write(int64_t frame, const JournalEntry& entry) {
    lastFrame_ = frame;
    out_ << frame << ' ' << FormatEntry(entry) << '\n';
}

void JournalWriter::Finish(int64_t endFrame) {
    out_ << "end " << endFrame << '\n';
    // Buffered text may fail only when it reaches the disk, so the stream is tested after the
    // flush.
    out_.flush();
    if (!out_)
        throw std::runtime_error("the journal '" + path_ + "' could not be written whole");
}

// Has to run before the first frame, because the digest stands for the store as play begins.
// `replaying` may be null, and a mismatch only prints a warning.
void StartJournal(const platform::KeyValueStore& store, const std::string& savePath, const Journal* replaying,
                  const std::string& recordPath, uint64_t seed, std::optional<JournalWriter>& writer,
                  std::ostream& err) {
    const std::string digest = StoreDigest(store);
    if (replaying && !replaying->saveDigest.empty() && replaying->saveDigest != digest)
        err << "wildmane: warning: the save '" << savePath
            << "' is not the one the journal was recorded on; the replay may go another way\n";
    // Constructing the writer creates the file and may throw; with an empty path `writer` is left
    // as it was.
    if (!recordPath.empty())
        writer.emplace(recordPath, seed, digest);
}

} // namespace app
