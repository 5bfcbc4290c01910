/*
 * Lets the player pick a save slot, shows the slots' names and deletes stored progress after a
 * prompt. SetupSaveSlots binds the widgets and registers the entry points that lead to the other
 * handlers. LoadSave and ResetData both change the store before loading scene 0, so the load comes
 * after the change.
 */
#include <cstdint>
#include <variant>

#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "quests/quest_giver.h"

namespace {

const char* const kEmptySlotText = "-------- EMPTY --------";

} // namespace

// Returns nothing both for a missing key and for a value of another type, so a caller can tell a
// stored 0 from no usable number.
std::optional<int> SimManager::StoredInt(const std::string& key) {
    std::optional<platform::StoreValue> value = store().Get(key);
    if (!value)
        return std::nullopt;
    if (const int32_t* i = std::get_if<int32_t>(&*value))
        return *i;
    return std::nullopt;
}

void SimManager::SetupSaveSlots() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, resetPromptPanel, "resetPromptPanel");
    platform::BindHud(sc, savedGameLabels, "savedGameLabels");
    platform::EntryPoints& entries = sc.entryPoints();
    // Entry point numbers start at 1 and slots at 0, so number 1 loads slot 0.
    entries.RegisterNumbered("LoadSave", 1, SaveKeys::kSlots, this, [this](int n) { LoadSave(n - 1); });
    entries.Register("PromptForReset", this, &SimManager::PromptForReset);
    entries.Register("CancelReset", this, &SimManager::CancelReset);
    entries.Register("ResetData", this, &SimManager::ResetData);
}

void SimManager::LoadSave(int slot) {
    if (slot < 0 || slot >= SaveKeys::kSlots)
        return;
    savedGameIndex = slot;
    store().SetInt(SaveKeys::SavedGameIndex(), slot);
    ToggleHUDPanel();
    scene().LoadScene(0);
}

void SimManager::SetSaveName(const std::string& nameToSet) {
    store().SetString(Keys().Slot(SaveKeys::kSavedGameName), nameToSet);
}

void SimManager::UpdateSavedGameNames() {
    for (int i = 0; i < SaveKeys::kSlots; ++i) {
        // A label that is not bound is skipped without ending the loop, so the remaining slots
        // still get their names.
        platform::Label* label = savedGameLabels[static_cast<size_t>(i)].Get();
        if (!label)
            continue;
        // A name stored as another type is no name: the slot reads as empty rather than blank.
        std::optional<platform::StoreValue> name = store().Get(SaveKeys::SavedGameName(i));
        const std::string* text = name ? std::get_if<std::string>(&*name) : nullptr;
        label->text = text ? *text : kEmptySlotText;
    }
}

void SimManager::PromptForReset() {
    ToggleHUDPanel();
    Play2DAudio(uiClickSound);
    if (resetPromptPanel)
        resetPromptPanel->SetActive(true);
}

void SimManager::CancelReset() {
    if (resetPromptPanel)
        resetPromptPanel->SetActive(false);
    Play2DAudio(uiClickSound);
}

void SimManager::ResetData() {
    if (resetPromptPanel)
        resetPromptPanel->SetActive(false);
    platform::KeyValueStore& s = store();
    for (const std::string& key : Keys().ResetKeys())
        s.DeleteKey(key);
    // Quest givers clear their own data through their own ResetData; unset references are passed
    // over.
    for (const platform::Ref<QuestGiver>& giver : allQuestGivers)
        if (giver)
            giver->ResetData();
    scene().LoadScene(0);
}
