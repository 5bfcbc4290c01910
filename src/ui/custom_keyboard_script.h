#pragma once

// The on-screen keyboard for renaming the played horse: capital letters and a space, at most 11
// characters typed. The name starts from whatever the display shows when the keyboard opens, so a
// mixed-case name keeps its case; the display always shows capitals.

#include <string>

#include "platform/scene.h"

namespace platform {
class Label;
}

class CustomKeyboardScript : public platform::Component {
public:
    static constexpr size_t kMaxTypedLength = 11;

    platform::ObjectRef keyboardPanel;
    platform::Ref<platform::Label> curNameDisplay;
    std::string curAnimalName;

    void Awake() override;
    void OnEnable() override;

    void AddToName(const std::string& letterToAdd);
    void PressedSpace();
    void PressedBackspace();
    void PressedClear();
    void PressedKeyboardEnter();
    void ExitKeyboard();

    // Characters, not bytes: a stored name may hold letters outside ASCII.
    static size_t CharacterCount(const std::string& text);

private:
    void ShowName();
    void Hide();
};
