/*
 * Keeps the pack's names in step between memory, the labels and the store. Callers speak in slots,
 * while names are kept by record, and packIndexOrganization translates between the two. SetNewName
 * is the path for changes; RestoreNames reads stored names back without touching the labels, so
 * UpdateNames has to run afterwards for them to show.
 */
#include <variant>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"

void SimManager::SetNewName(const std::string& newName, int indexToSet) {
    if (indexToSet < 0 || indexToSet >= kPackSlots)
        return;
    // If slot 0 holds record 2, naming slot 0 changes animalNames[2] and the stored name of record
    // 2.
    int record = packIndexOrganization[static_cast<size_t>(indexToSet)];
    animalNames[static_cast<size_t>(record)] = newName;
    UpdateNames();
    store().SetString(Keys().Member(record, SaveKeys::kAnimalName), newName);
    // Record 0 also gives the save its name, whichever slot it stands in.
    if (record == 0)
        SetSaveName(newName);
}

void SimManager::SetRandomName(int indexToSet) {
    if (randomNameList.empty())
        return;
    int n = static_cast<int>(randomNameList.size());
    // Indexing with the pick relies on Range leaving out its upper end: five names need a pick
    // from 0 to 4.
    int pick = scene().random().Range(0, n);
    SetNewName(randomNameList[static_cast<size_t>(pick)], indexToSet);
}

void SimManager::RestoreNames() {
    SaveKeys keys = Keys();
    for (int i = 0; i < kPackSlots; ++i) {
        int record = packIndexOrganization[static_cast<size_t>(i)];
        std::optional<platform::StoreValue> stored = store().Get(keys.Member(record, SaveKeys::kAnimalName));
        if (!stored)
            continue;
        // A missing value, or one that is not a string, leaves the current name in place.
        if (const std::string* name = std::get_if<std::string>(&*stored))
            animalNames[static_cast<size_t>(record)] = *name;
    }
}

void SimManager::UpdateNames() {
    for (int i = 0; i < kPackSlots; ++i) {
        size_t u = static_cast<size_t>(i);
        if (animalNameLabels[u])
            animalNameLabels[u]->text = animalNames[static_cast<size_t>(packIndexOrganization[u])];
    }
    if (customize_WolfNameLabel)
        customize_WolfNameLabel->text = GetPlayerName();
}

void SimManager::EditPlayerName() {
    // The text goes in before the panel is activated, because the keyboard's OnEnable copies its
    // starting name from its display label.
    if (keyboardNameDisplay)
        keyboardNameDisplay->text = GetPlayerName();
    if (keyboardPanel)
        keyboardPanel->SetActive(true);
}

void SimManager::SetupNaming() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, animalNameLabels, "animalNameLabels");
    platform::BindHud(sc, customize_WolfNameLabel, "customize_WolfNameLabel");
    platform::BindHud(sc, keyboardPanel, "keyboardPanel");
    platform::BindHud(sc, keyboardNameDisplay, "keyboardNameDisplay");
    sc.entryPoints().Register("EditPlayerName", this, &SimManager::EditPlayerName);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(animalNames);
        j["randomNameList"] = randomNameList.size(); // the whole list is scene data, not state
    });
}
