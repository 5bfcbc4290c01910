// libFuzzer target: any bytes as values planted under the keys the game reads back (any key, any type, any
// value), then a second of play. The game must start, play and keep every invariant, and leave each planted
// value it never wrote exactly as it was.
//
// The bytes are records: two bytes pick a key, one byte its type, then the value (an int or float's four
// bytes, or a string's length byte and bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/host.h"
#include "core/invariants.h"
#include "core/save_keys.h"
#include "platform/store/key_value_store.h"
#include "quests/quest_giver.h"

namespace {

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> givers;
        {
            platform::MemoryStore blank;
            app::HeadlessHost probe(blank, 1);
            for (QuestGiver* g : probe.scene().FindComponents<QuestGiver>(true))
                givers.push_back(g->questGiverName);
        }
        std::vector<std::string> out = {SaveKeys::SavedGameIndex(), SaveKeys::CameraStyle()};
        for (int s = 0; s < 2; ++s) { // the played slot and one other
            std::vector<std::string> slot = SaveKeys(s, 0).ReadBackKeys(givers);
            out.insert(out.end(), slot.begin(), slot.end());
        }
        return out;
    }();
    return keys;
}

bool Same(const std::optional<platform::StoreValue>& a, const platform::StoreValue& b) {
    if (!a)
        return false;
    const float* fa = std::get_if<float>(&*a);
    const float* fb = std::get_if<float>(&b);
    return fa && fb ? std::memcmp(fa, fb, sizeof(float)) == 0 : *a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string>& keys = Keys();
    platform::MemoryStore store;
    std::map<std::string, platform::StoreValue> planted;
    size_t at = 0;
    while (at + 3 <= size && planted.size() < 200) {
        const std::string& key = keys[(static_cast<size_t>(data[at]) << 8 | data[at + 1]) % keys.size()];
        const uint8_t type = data[at + 2] % 3;
        at += 3;
        if (type < 2) {
            if (at + 4 > size)
                break;
            uint32_t bits = 0;
            std::memcpy(&bits, data + at, 4);
            at += 4;
            if (type == 0) {
                store.SetInt(key, static_cast<int32_t>(bits));
                planted[key] = static_cast<int32_t>(bits);
            } else {
                float f = 0;
                std::memcpy(&f, &bits, 4);
                store.SetFloat(key, f);
                planted[key] = f;
            }
        } else {
            size_t n = at < size ? data[at++] : 0;
            n = std::min(n, size - at);
            std::string s(reinterpret_cast<const char*>(data + at), n);
            at += n;
            store.SetString(key, s);
            planted[key] = s;
        }
    }
    invariants::StoreLedger ledger(store);
    app::HeadlessHost host(ledger, 1);
    host.RunSeconds(1.0);
    bool broken = false;
    for (const invariants::Violation& v : invariants::Check(host.scene(), &ledger)) {
        std::fprintf(stderr, "invariant broken: %s: %s\n", invariants::RuleName(v.rule), v.detail.c_str());
        broken = true;
    }
    for (const auto& [key, value] : planted)
        if (!ledger.written().count(key) && !Same(store.Get(key), value)) {
            std::fprintf(stderr, "'%s' changed without a write\n", key.c_str());
            broken = true;
        }
    if (broken)
        std::abort();
    return 0;
}
