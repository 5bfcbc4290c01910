// libFuzzer target: any bytes as an input journal. The reader either refuses them with the line at fault,
// or gives entries in frame order with finite numbers that read back as written.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Journal j;
    try {
        j = app::ParseJournal(text);
    } catch (const app::JournalError& e) {
        if (std::string(e.what()).rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    int64_t last = 0;
    for (const app::JournalEntry& e : j.entries) {
        if (e.frame < last || !std::isfinite(e.input.position.x) || !std::isfinite(e.input.position.y) ||
            !std::isfinite(e.at.x) || !std::isfinite(e.at.y) || !std::isfinite(e.at.z))
            std::abort();
        last = e.frame;
        const std::string line = app::FormatEntry(e);
        app::Journal again = app::ParseJournal("wildmane-journal 1\nseed 1\n" + std::to_string(e.frame) +
                                               " " + line + "\nend " + std::to_string(e.frame) + "\n");
        if (again.entries.size() != 1 || app::FormatEntry(again.entries[0]) != line)
            std::abort();
    }
    if (j.endFrame < last)
        std::abort();
    return 0;
}
