/*
 * Edits a name from HUD key presses. Awake registers one entry point per key, OnEnable takes the
 * starting text from the display, and each edit changes curAnimalName and then redraws through
 * ShowName. Enter hands the name to SimManager, while exit drops the edit.
 */
#include "ui/custom_keyboard_script.h"

#include "core/sim_manager.h"
#include "platform/hud/widget.h"

namespace {

// In UTF-8 the bytes after the first of a character have 10 as their top two bits.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Only a to z change, so the bytes of multi-byte characters pass through intact.
std::string Capitals(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

size_t CustomKeyboardScript::CharacterCount(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if (!IsContinuationByte(c))
            ++n;
    return n;
}

void CustomKeyboardScript::Awake() {
    platform::EntryPoints& entries = scene().entryPoints();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // A string per letter, captured by value, since the loop variable is gone when the key is
        // pressed.
        std::string key(1, letter);
        entries.Register("PressedKey" + key, this, [this, key] { AddToName(key); });
    }
    entries.Register("PressedSpace", this, [this] { PressedSpace(); });
    entries.Register("PressedBackspace", this, [this] { PressedBackspace(); });
    entries.Register("PressedClear", this, [this] { PressedClear(); });
    entries.Register("PressedKeyboardEnter", this, [this] { PressedKeyboardEnter(); });
    entries.Register("ExitKeyboard", this, [this] { ExitKeyboard(); });
}

void CustomKeyboardScript::OnEnable() {
    if (curNameDisplay)
        curAnimalName = curNameDisplay->text;
    ShowName();
}

void CustomKeyboardScript::AddToName(const std::string& letterToAdd) {
    // A longer name loaded from the display is kept whole; it just takes no more letters until it
    // is shortened.
    if (CharacterCount(curAnimalName) >= kMaxTypedLength)
        return;
    curAnimalName += letterToAdd;
    ShowName();
}

void CustomKeyboardScript::PressedSpace() {
    AddToName(" ");
}

void CustomKeyboardScript::PressedBackspace() {
    if (curAnimalName.empty())
        return;
    // Remove the whole last character, so a name never ends in half of one.
    size_t cut = curAnimalName.size() - 1;
    // For é, stored as C3 A9, cut starts on A9 and steps back to C3, so both bytes go.
    while (cut > 0 && IsContinuationByte(curAnimalName[cut]))
        --cut;
    curAnimalName.erase(cut);
    ShowName();
}

void CustomKeyboardScript::PressedClear() {
    curAnimalName.clear();
    ShowName();
}

void CustomKeyboardScript::PressedKeyboardEnter() {
    // Slot 0 is renamed with the text as typed or loaded, not with the capitals on display.
    if (SimManager::instance)
        SimManager::instance->SetNewName(curAnimalName, 0);
    Hide();
}

void CustomKeyboardScript::ExitKeyboard() {
    Hide();
}

void CustomKeyboardScript::ShowName() {
    if (curNameDisplay)
        curNameDisplay->text = Capitals(curAnimalName);
}

void CustomKeyboardScript::Hide() {
    if (keyboardPanel)
        keyboardPanel->SetActive(false);
}
