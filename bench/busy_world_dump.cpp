// Plays the busiest world (every pool out) for a while and prints its state dump and the exact pose of every
// active object after each stretch: two builds of the game that print the same bytes played it the same way.
// Usage: busy_world_dump [stretches=5] [frames per stretch=300]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "busy_world.h"

namespace {

void Bits(std::string& out, const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        unsigned u = 0;
        std::memcpy(&u, &v[i], sizeof u);
        char buf[16];
        std::snprintf(buf, sizeof buf, " %08x", u);
        out += buf;
    }
}

void DumpPoses(const platform::Scene& scene) {
    std::string out;
    for (const platform::GameObject* o : scene.objects()) {
        if (!o->activeInHierarchy())
            continue;
        const platform::Transform& t = o->transform();
        platform::Vec3 p = t.position();
        platform::Quat q = t.rotation();
        out += o->name();
        Bits(out, &p.x, 3);
        const float qv[4] = {q.w, q.x, q.y, q.z};
        Bits(out, qv, 4);
        out += '\n';
    }
    std::fputs(out.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    int stretches = argc > 1 ? std::atoi(argv[1]) : 5;
    int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    if (stretches <= 0 || frames <= 0) {
        std::fprintf(stderr, "usage: busy_world_dump [stretches > 0] [frames per stretch > 0]\n");
        return 2;
    }
    bench::BusyWorld& w = bench::BusyWorld::Get();
    std::printf("animals %d\n", w.animalsOut);
    for (int i = 0; i < stretches; ++i) {
        w.host->RunFrames(frames);
        std::printf("== after %d frames\n", (i + 1) * frames);
        std::puts(app::HeadlessHost::DumpLine(w.host->DumpSection("state")).c_str());
        DumpPoses(w.host->scene());
    }
    return 0;
}
