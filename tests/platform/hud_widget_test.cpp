/*
 * Checks where HUD widgets land on screen, how a grid places its children and which button a point
 * hits. The table tests build a fresh HudWorld for each row, make the parent before the child,
 * apply the row's settings and then read the result, so no state passes from one row to the next.
 * Expected positions fit a 1280x720 screen with y pointing down. The closing tests turn to
 * creation order: widgets that exist before the Hud does, a Button added between BeginBuild and
 * EndBuild, and a component that another one adds from its Awake.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "platform/hud/layout_grid.h"

using namespace platform;
using hud_test::HudWorld;

namespace {

// Table rows may leave off trailing fields and get these defaults, so a row that names just an
// anchor and a pivot means a 100x50 widget at zero offset and scale 1.
struct Placement {
    AnchorPreset anchor = AnchorPreset::TopLeft;
    AnchorPreset pivot = AnchorPreset::TopLeft;
    Vec2 position{0.0f};
    Vec2 size{100.0f, 50.0f};
    Vec2 scale{1.0f};
};

// Overwrites the position and size given to MakeWidget, which is why the callers below pass empty
// braces there.
void Apply(Widget& w, const Placement& p) {
    w.SetAnchor(p.anchor);
    w.SetPivot(p.pivot);
    w.position = p.position;
    w.size = p.size;
    w.scale = p.scale;
}

TEST(HudWidget, ScreenRectFollowsAnchorPivotOffsetAndParentScale) {
    struct Case {
        const char* name;
        bool hasParent;
        Placement parent;
        Placement child;
        Vec2 expectedMin;
        Vec2 expectedSize;
    };
    // Covers x 100 to 500 and y 100 to 300 on screen, so a 100x50 child pinned to its bottom-right
    // corner starts at (400, 250).
    const Placement screenTopLeft{
        AnchorPreset::TopLeft, AnchorPreset::TopLeft, {100, 100}, {400, 200}, {1, 1}};
    // The anchor picks a point in the parent or screen, and the pivot is the point of the widget
    // put there. Centred on 1280x720, a 100x50 widget starts at (640 - 50, 360 - 25) = (590, 335);
    // at scale 2 it is 200x100 about the same centre and starts at (540, 310). In the last row the
    // parent spans 800x400 from (100, 100), so its centre is (500, 300); the child's offset of 10
    // doubles to 20, giving (520, 320).
    const Case cases[] = {
        {"root top-left", false, {}, {AnchorPreset::TopLeft, AnchorPreset::TopLeft}, {0, 0}, {100, 50}},
        {"root centre", false, {}, {AnchorPreset::Center, AnchorPreset::Center}, {590, 335}, {100, 50}},
        {"root bottom-right",
         false,
         {},
         {AnchorPreset::BottomRight, AnchorPreset::BottomRight},
         {1180, 670},
         {100, 50}},
        {"root offset is y down",
         false,
         {},
         {AnchorPreset::Top, AnchorPreset::Top, {10, 20}},
         {600, 20},
         {100, 50}},
        {"scale grows about the pivot",
         false,
         {},
         {AnchorPreset::Center, AnchorPreset::Center, {0, 0}, {100, 50}, {2, 2}},
         {540, 310},
         {200, 100}},
        {"child anchors inside its parent",
         true,
         screenTopLeft,
         {AnchorPreset::BottomRight, AnchorPreset::BottomRight},
         {400, 250},
         {100, 50}},
        {"child offset and size take the parent's scale",
         true,
         {AnchorPreset::TopLeft, AnchorPreset::TopLeft, {100, 100}, {400, 200}, {2, 2}},
         {AnchorPreset::Center, AnchorPreset::TopLeft, {10, 10}, {100, 50}},
         {520, 320},
         {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudWorld w;
        // Stays null for root rows, which makes the child anchor to the screen.
        GameObject* parent = nullptr;
        if (c.hasParent) {
            Widget& p = w.MakeWidget("parent", {}, {});
            Apply(p, c.parent);
            parent = &p.gameObject();
        }
        Widget& child = w.MakeWidget("child", {}, {}, parent);
        Apply(child, c.child);
        Rect r = child.ScreenRect();
        EXPECT_FLOAT_EQ(r.min.x, c.expectedMin.x);
        EXPECT_FLOAT_EQ(r.min.y, c.expectedMin.y);
        EXPECT_FLOAT_EQ(r.size.x, c.expectedSize.x);
        EXPECT_FLOAT_EQ(r.size.y, c.expectedSize.y);
    }
}

// The panel's scale of 2 has to reach the icon through an object that has no widget, both for its
// size and for turning a screen position back into a local one.
TEST(HudWidget, ParentWidgetIsFoundThroughPlainObjectsAndScreenPositionLandsThePivot) {
    HudWorld w;
    Widget& panel = w.MakeWidget("panel", {200, 100}, {300, 300});
    panel.scale = {2, 2};
    GameObject& holder = w.scene.CreateObject("holder", &panel.transform()); // no widget of its own
    Widget& icon = w.MakeWidget("icon", {}, {10, 10}, &holder);
    icon.SetAnchor(AnchorPreset::BottomRight);
    icon.SetPivot(AnchorPreset::Center);
    EXPECT_EQ(icon.parentWidget(), &panel);

    // The pivot is the centre, so the centre of the rect must land on this point whatever the
    // anchor is. The 10 unit icon measures 20 on screen because of the panel's scale.
    icon.SetScreenPosition({333, 444});
    Rect r = icon.ScreenRect();
    EXPECT_FLOAT_EQ(r.center().x, 333);
    EXPECT_FLOAT_EQ(r.center().y, 444);
    EXPECT_FLOAT_EQ(r.size.x, 20);

    // Alpha multiplies down the widget chain: 0.5 * 0.5 = 0.25.
    panel.alpha = 0.5f;
    icon.alpha = 0.5f;
    EXPECT_FLOAT_EQ(icon.EffectiveAlpha(), 0.25f);
}

TEST(HudWidget, SliderAndSpriteClampTheirValues) {
    HudWorld w;
    GameObject& o = w.scene.CreateObject("o");
    auto& slider = o.AddComponent<Slider>();
    auto& sprite = o.AddComponent<Sprite>();
    // Values are held to 0..1, and NaN, which compares false with every bound, must come out as 0.
    // The outputs are exact floats, so plain equality is enough.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    for (auto [in, out] : cases) {
        slider.SetValue(in);
        sprite.SetFillAmount(in);
        EXPECT_EQ(slider.value(), out) << in;
        EXPECT_EQ(sprite.fillAmount(), out) << in;
    }
}

TEST(HudLayoutGrid, LaysOutOnlyShownChildrenInCells) {
    struct Case {
        const char* name;
        LayoutGrid::Arrangement arrangement;
        int maxPerLine;
        // Indexes into the four children, 0 to 3, that are switched off before the layout runs.
        std::vector<int> hidden;
        std::vector<Vec2> expectedCentres; // of the shown children, in child order
    };
    using A = LayoutGrid::Arrangement;
    // Cells are 50x20, so the cell in column c and row r has its centre at (25 + 50c, 10 + 20r)
    // from the grid's top-left. A maxPerLine of 0 means no wrapping. Horizontal fills a row first
    // and Vertical a column first. With child 1 hidden and two per line, children 0, 2 and 3 take
    // the first three cells, so child 3 lands at (25, 30).
    const Case cases[] = {
        {"one row", A::Horizontal, 0, {}, {{25, 10}, {75, 10}, {125, 10}, {175, 10}}},
        {"two columns", A::Horizontal, 2, {}, {{25, 10}, {75, 10}, {25, 30}, {75, 30}}},
        {"hidden child closes the gap", A::Horizontal, 2, {1}, {{25, 10}, {75, 10}, {25, 30}}},
        {"two rows, vertical", A::Vertical, 2, {0}, {{25, 10}, {25, 30}, {75, 10}}},
        {"all hidden", A::Horizontal, 2, {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudWorld w;
        Widget& gridWidget = w.MakeWidget("grid", {100, 200}, {400, 400});
        auto& grid = gridWidget.gameObject().AddComponent<LayoutGrid>();
        grid.cellSize = {50, 20};
        grid.arrangement = c.arrangement;
        grid.maxPerLine = c.maxPerLine;
        std::vector<Widget*> kids;
        for (int i = 0; i < 4; ++i) {
            // The position (999, 999) is far from any cell, so a child that the grid moved can be
            // told from one it left alone.
            Widget& k = w.MakeWidget("k" + std::to_string(i), {999, 999}, {10, 10}, &gridWidget.gameObject());
            // Anchors differ on purpose: the cell decides, not the child's own anchor.
            k.SetAnchor(i % 2 ? AnchorPreset::BottomRight : AnchorPreset::Center);
            k.SetPivot(AnchorPreset::Center);
            kids.push_back(&k);
        }
        for (int h : c.hidden)
            kids[static_cast<size_t>(h)]->gameObject().SetActive(false);
        gridWidget.gameObject().SetActive(false); // a hidden grid still lays out its shown children
        grid.Reposition();
        EXPECT_EQ(grid.laidOutCount(), static_cast<int>(c.expectedCentres.size()));
        // Counts shown children only, because expectedCentres has no entries for hidden ones.
        size_t next = 0;
        for (Widget* k : kids) {
            // Tests the child's own flag; the grid object is inactive by now, so a check that took
            // in the parents would treat every child as hidden.
            if (!k->gameObject().activeSelf()) {
                EXPECT_EQ(k->position, Vec2(999, 999)) << "a hidden child keeps its place";
                continue;
            }
            // Takes off the grid's screen position to get back to the cell coordinates of the
            // table.
            Vec2 centre = k->ScreenRect().center() - Vec2(100, 200);
            EXPECT_FLOAT_EQ(centre.x, c.expectedCentres[next].x) << k->gameObject().name();
            EXPECT_FLOAT_EQ(centre.y, c.expectedCentres[next].y) << k->gameObject().name();
            ++next;
        }
        // The layout is relative to the grid, so moving the grid carries it.
        if (!kids.empty() && kids[3]->gameObject().activeSelf()) {
            // Reposition is not called again: the child's rect has to follow from the grid's
            // current position alone.
            Vec2 before = kids[3]->ScreenRect().center();
            gridWidget.position += Vec2(7, 9);
            EXPECT_EQ(kids[3]->ScreenRect().center(), before + Vec2(7, 9));
        }
    }
}

TEST(HudHitTest, OnlyShownBlockingWidgetsCount) {
    // A 200x200 panel at (100, 100) holding a 50x50 button at its top-left, plus a later root overlay.
    struct Case {
        const char* name;
        // Runs after the three widgets are built and before the queries, so each row states just
        // its difference from the common scene.
        std::function<void(Widget& panel, Button& button, Widget& overlay)> setup;
        Vec2 point;
        // The two answers are separate: a blocking panel or overlay makes the point count as over
        // a widget even when no button is hit.
        bool over;
        bool buttonHit;
    };
    // The button covers 100 to 150 on both axes and the panel 100 to 300, so (250, 250) is on the
    // panel but clear of the button. The point (600, 600) misses both, though the hidden overlay
    // spans it.
    const Vec2 onButton{110, 110}, onPanel{250, 250}, outside{600, 600};
    // Neither the panel nor the overlay blocks until a row sets blocksInput, while the button
    // blocks by itself. Hiding a parent hides the button too, but clearing the button's isEnabled
    // leaves it in the way and still returned.
    const Case cases[] = {
        {"shown button", [](Widget&, Button&, Widget&) {}, onButton, true, true},
        {"plain panel does not block", [](Widget&, Button&, Widget&) {}, onPanel, false, false},
        {"outside everything", [](Widget&, Button&, Widget&) {}, outside, false, false},
        {"shown button inside a hidden panel",
         [](Widget& p, Button&, Widget&) { p.gameObject().SetActive(false); }, onButton, false, false},
        {"hidden button", [](Widget&, Button& b, Widget&) { b.gameObject().SetActive(false); }, onButton,
         false, false},
        {"disabled widget component",
         [](Widget&, Button& b, Widget&) { b.gameObject().GetComponent<Widget>()->SetEnabled(false); },
         onButton, false, false},
        {"blocking panel", [](Widget& p, Button&, Widget&) { p.blocksInput = true; }, onPanel, true, false},
        {"button on top of its blocking panel", [](Widget& p, Button&, Widget&) { p.blocksInput = true; },
         onButton, true, true},
        {"greyed button still blocks and is found", [](Widget&, Button& b, Widget&) { b.isEnabled = false; },
         onButton, true, true},
        {"later blocking overlay covers the button",
         [](Widget&, Button&, Widget& o) {
             // The overlay starts inactive, so blocksInput alone would change nothing; the row
             // after this one checks just that.
             o.gameObject().SetActive(true);
             o.blocksInput = true;
         },
         onButton, true, false},
        {"hidden overlay covers nothing", [](Widget&, Button&, Widget& o) { o.blocksInput = true; }, onButton,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudWorld w;
        Widget& panel = w.MakeWidget("panel", {100, 100}, {200, 200});
        Button& button = w.MakeButton("button", {0, 0}, {50, 50}, &panel.gameObject());
        Widget& overlay = w.MakeWidget("overlay", {0, 0}, {1280, 720});
        overlay.gameObject().SetActive(false);
        c.setup(panel, button, overlay);
        EXPECT_EQ(w.hud.IsPointOverWidget(c.point), c.over);
        EXPECT_EQ(w.hud.ButtonAt(c.point), c.buttonHit ? &button : nullptr);
    }
}

// The object, its widget and its button all exist before the first Hud::Of call, so the Hud has to
// pick them up from the scene instead of being told as they are added.
TEST(HudHitTest, WidgetsBuiltBeforeTheHudAreAdopted) {
    Input input;
    HostRecord host;
    Scene scene(0, 1, input, host, nullptr);
    GameObject& o = scene.CreateObject("early");
    auto& w = o.AddComponent<Widget>();
    w.SetAnchor(AnchorPreset::TopLeft);
    w.SetPivot(AnchorPreset::TopLeft);
    Button& b = o.AddComponent<Button>();
    Hud& hud = Hud::Of(scene);
    EXPECT_EQ(hud.ButtonAt({50, 50}), &b);
    // A second call must return the same Hud, not build another for the scene.
    EXPECT_EQ(&Hud::Of(scene), &hud);
    EXPECT_EQ(scene.buttonDriver(), &hud);
}

// Adding the Button alone must give the object exactly one Widget, and that widget must already be
// known to the hud once the build ends.
TEST(HudHitTest, ButtonBringsItsOwnWidgetEvenInsideABuild) {
    HudWorld w;
    w.scene.BeginBuild();
    GameObject& o = w.scene.CreateObject("built");
    Button& b = o.AddComponent<Button>();
    w.scene.EndBuild();
    Widget* widget = o.GetComponent<Widget>();
    // Stops the test here on null, since the widget is dereferenced below.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(o.GetComponents<Widget>().size(), 1u);
    EXPECT_EQ(w.hud.ButtonAt(widget->ScreenRect().center()), &b);
}

// Components added by a creation hook inside a build get Awake and OnEnable once each.
class EnableCounter : public Component {
public:
    explicit EnableCounter(int& count) : count_(count) {}
    void OnEnable() override { ++count_; }

private:
    // Refers to the test's own counter, which therefore has to outlive the component.
    int& count_;
};

class AddsInAwake : public Component {
public:
    explicit AddsInAwake(int& count) : count_(count) {}
    // Adds a component while its own object is still being set up, passing the same counter on.
    void Awake() override { gameObject().AddComponent<EnableCounter>(count_); }

private:
    int& count_;
};

TEST(SceneBuild, ComponentAddedByACreationHookIsEnabledOnce) {
    // Declared outside the inner block so that it outlives the scene whose components refer to it.
    int enables = 0;
    {
        HudWorld w;
        w.scene.BeginBuild();
        w.scene.CreateObject("o").AddComponent<AddsInAwake>(enables);
        w.scene.EndBuild();
        // Zero would mean the late component was missed, and two that it was enabled both when
        // added and again at the end of the build.
        EXPECT_EQ(enables, 1);
    }
}

} // namespace
