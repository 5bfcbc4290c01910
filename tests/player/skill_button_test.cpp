#include <gtest/gtest.h>

#include "platform/hud/widget.h"
#include "platform/scene.h"
#include "player/skill_button.h"

namespace {

TEST(SkillButton, OverlayEmptiesOverTheCooldownAndRefires) {
    platform::Input input;
    platform::HostRecord host;
    platform::Scene scene(0, 1, input, host, nullptr);
    platform::GameObject& o = scene.CreateObject("JumpCooldown");
    auto& sprite = o.AddComponent<platform::Sprite>();
    sprite.SetFillAmount(0.0f);
    auto& button = o.AddComponent<SkillButton>();
    scene.Frame(0.02f);

    button.Fire(15.0f);
    EXPECT_TRUE(button.isCooling);
    scene.Frame(0.02f);
    EXPECT_NEAR(sprite.fillAmount(), 1.0f, 0.01f); // full right after firing
    for (int i = 0; i < 375; ++i)                  // 7.5 s
        scene.Frame(0.02f);
    EXPECT_NEAR(sprite.fillAmount(), 0.5f, 0.01f);
    EXPECT_TRUE(button.isCooling);

    button.Fire(0.8f); // a new cooldown restarts with its own length
    EXPECT_FLOAT_EQ(button.coolTimeMax, 0.8f);
    for (int i = 0; i < 20; ++i)
        scene.Frame(0.02f);
    EXPECT_NEAR(sprite.fillAmount(), 0.5f, 0.03f);

    button.Fire(15.0f);
    for (int i = 0; i < 752; ++i) // 15 s and a frame or two to notice the end
        scene.Frame(0.02f);
    EXPECT_FALSE(button.isCooling);
    EXPECT_EQ(sprite.fillAmount(), 0.0f);
}

} // namespace
