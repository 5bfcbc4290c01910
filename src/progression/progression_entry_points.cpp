/*
 * Binds a fixed table of entry-point names to SimManager methods that take no arguments, so a new
 * one needs just a row here. A call looks the manager up at that moment and runs the method on it.
 */
#include "progression/progression_entry_points.h"

#include "core/sim_manager.h"

void ProgressionEntryPoints::Awake() {
    struct Entry {
        const char* name;
        void (SimManager::*operation)();
    };
    static constexpr Entry kEntries[] = {
        {"IncreaseStat1", &SimManager::IncreaseStat1},   {"IncreaseStat2", &SimManager::IncreaseStat2},
        {"IncreaseStat3", &SimManager::IncreaseStat3},   {"IncreaseStat4", &SimManager::IncreaseStat4},
        {"IncreaseSkill1", &SimManager::IncreaseSkill1}, {"IncreaseSkill2", &SimManager::IncreaseSkill2},
        {"IncreaseSkill3", &SimManager::IncreaseSkill3}, {"ShowSkillPanel", &SimManager::ShowSkillPanel},
        {"ForceGainXP", &SimManager::ForceGainXP},
    };
    for (const Entry& entry : kEntries) {
        auto operation = entry.operation;
        scene().entryPoints().Register(entry.name, this, [operation] {
            // With no manager alive, the call does nothing.
            if (SimManager* manager = SimManager::instance)
                (manager->*operation)();
        });
    }
}
