#pragma once

// The host's side of the invariant checks: runs the checker once a second of play while a run goes on and
// keeps the report.

#include <cstdint>

#include "core/invariants.h"

namespace app {

class HeadlessHost;

class InvariantWatch {
public:
    static constexpr int64_t kFramesPerCheck = 60;

    // `ledger` is the store the host plays on, or null to leave the store out of the checks.
    InvariantWatch(HeadlessHost& host, const invariants::StoreLedger* ledger)
        : host_(host), ledger_(ledger) {}

    // Call after every frame; checks on every 60th.
    void AfterFrame();
    // One more check now (the end of a run).
    void CheckNow();
    const invariants::Report& report() const { return report_; }

private:
    HeadlessHost& host_;
    const invariants::StoreLedger* ledger_;
    invariants::Report report_;
};

} // namespace app
