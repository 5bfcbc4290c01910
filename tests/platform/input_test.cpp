/*
 * Feeds raw key, touch and stick events to an Input and checks what a game would read from it. Key
 * and touch events wait until BeginFrame, which turns them into the state of one frame, so every
 * test feeds first, calls BeginFrame and then reads. When a press and a release arrive between two
 * frames, they are spread over successive frames so that neither edge is lost. The stick is the
 * exception and can be read as soon as it is fed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"

using namespace platform;

namespace {

// What one key should report in a frame: down and up are the edges, held is the level between
// them.
struct KeyFrame {
    bool down, held, up;
};

void ExpectKey(const Input& in, KeyCode k, KeyFrame f) {
    EXPECT_EQ(in.GetKeyDown(k), f.down);
    EXPECT_EQ(in.GetKey(k), f.held);
    EXPECT_EQ(in.GetKeyUp(k), f.up);
}

TEST(InputKeys, EdgesLastOneFrameAndHeldLastsUntilRelease) {
    // What the host feeds before each frame, and what the game sees in that frame.
    struct Frame {
        std::vector<bool> feed; // true = press, false = release, in order
        KeyFrame seen;
    };
    // The rows run in order on one Input, so an empty feed can still show a change left over from
    // an earlier row. Press, release, press in one feed gives down, then up, then down again over
    // three frames, and a plain hold in the fourth.
    const Frame frames[] = {
        {{true}, {true, true, false}},
        {{}, {false, true, false}},
        {{true}, {false, true, false}}, // a repeat press while held is no edge
        {{false}, {false, false, true}},
        {{}, {false, false, false}},
        // Pressed and released between two frames: Began in one, Ended in the next.
        {{true, false}, {true, true, false}},
        {{}, {false, false, true}},
        // Press, release, press: every edge still gets its own frame.
        {{true, false, true}, {true, true, false}},
        {{}, {false, false, true}},
        {{}, {true, true, false}},
        {{}, {false, true, false}},
    };
    Input in;
    int i = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << i++);
        for (bool press : f.feed)
            in.FeedKey(KeyCode::W, press);
        in.BeginFrame();
        ExpectKey(in, KeyCode::W, f.seen);
        ExpectKey(in, KeyCode::A, {false, false, false}); // keys are independent
    }
}

// Spreading edges over frames applies to each key by itself: three different keys may all go down
// in one frame.
TEST(InputKeys, SeveralKeysChangeInTheSameFrame) {
    Input in;
    in.FeedKey(KeyCode::A, true);
    in.FeedKey(KeyCode::D, true);
    in.FeedKey(KeyCode::Back, true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::D));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Back));
    in.FeedKey(KeyCode::A, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(KeyCode::A));
    EXPECT_TRUE(in.GetKey(KeyCode::D));
    // D got no event this time, so it is still held but its edge is over.
    EXPECT_FALSE(in.GetKeyDown(KeyCode::D));
}

TEST(InputTouches, PhasesAndDeltasFollowTheFingerAcrossFrames) {
    struct Frame {
        // MoveThenUp sends both events before one BeginFrame, to check that the last move is not
        // dropped by the release.
        enum { None, Down, Move, Up, MoveThenUp } feed;
        Vec2 at;
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    };
    // The delta is the position minus that of the frame before: (130, 190) - (100, 200) = (30,
    // -10). A finger that is lifted stays in the list for one frame as Ended, with its last
    // movement, and is gone in the next.
    const Frame frames[] = {
        {Frame::Down, {100, 200}, 1, TouchPhase::Began, {100, 200}, {0, 0}},
        {Frame::Move, {130, 190}, 1, TouchPhase::Moved, {130, 190}, {30, -10}},
        {Frame::None, {}, 1, TouchPhase::Stationary, {130, 190}, {0, 0}},
        {Frame::Move, {130, 190}, 1, TouchPhase::Stationary, {130, 190}, {0, 0}}, // moved to where it was
        {Frame::MoveThenUp, {150, 150}, 1, TouchPhase::Ended, {150, 150}, {20, -40}},
        {Frame::None, {}, 0, TouchPhase::Ended, {}, {}},
    };
    Input in;
    int i = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << i++);
        if (f.feed == Frame::Down)
            in.FeedTouchDown(0, f.at);
        if (f.feed == Frame::Move || f.feed == Frame::MoveThenUp)
            in.FeedTouchMove(0, f.at);
        if (f.feed == Frame::Up || f.feed == Frame::MoveThenUp)
            in.FeedTouchUp(0);
        in.BeginFrame();
        // Has to stop the test on a mismatch, because a touch is read by index below.
        ASSERT_EQ(in.touchCount(), f.count);
        if (f.count == 0)
            continue;
        const Touch& t = in.GetTouch(0);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.phase, f.phase);
        EXPECT_EQ(t.position, f.position);
        EXPECT_EQ(t.deltaPosition, f.delta);
    }
}

// The down and the up are fed together, yet they must show in two separate frames, for the touch
// and for mouse button 0 alike.
TEST(InputTouches, ATapBetweenFramesStillShowsBeganThenEnded) {
    Input in;
    in.FeedTouchDown(0, {10, 10});
    in.FeedTouchUp(0);
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

// Mouse button 0 and mousePosition mirror finger 0, even when another finger came down first.
TEST(InputTouches, ThePrimaryPointerFollowsFingerZeroOnly) {
    Input in;
    in.FeedTouchDown(1, {900, 100}); // a second finger alone moves no pointer
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(0, 0));

    in.FeedTouchDown(0, {300, 400});
    in.FeedTouchMove(1, {950, 120});
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    // A second finger does not act as a second mouse button.
    EXPECT_FALSE(in.GetMouseButton(1));
    EXPECT_EQ(in.mousePosition(), Vec2(300, 400));

    in.FeedTouchMove(0, {320, 380});
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(320, 380));

    in.FeedTouchUp(0);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    EXPECT_EQ(in.mousePosition(), Vec2(320, 380)); // the pointer rests where it was lifted
    // GetTouch takes an index, not a finger id: with finger 0 gone, index 0 holds finger 1.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
}

TEST(InputTouches, EventsForUnknownFingersAreIgnoredAndTheStickIsDirect) {
    Input in;
    // Finger 4 never went down, so its move and release must not create a touch.
    in.FeedTouchMove(4, {1, 1});
    in.FeedTouchUp(4);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);

    // No BeginFrame is needed here. On release the axis returns to zero even though the same
    // vector is passed in.
    in.FeedStick({0.5f, -1.0f}, true);
    EXPECT_TRUE(in.stickHeld());
    EXPECT_EQ(in.stickAxis(), Vec2(0.5f, -1.0f));
    in.FeedStick({0.5f, -1.0f}, false);
    EXPECT_EQ(in.stickAxis(), Vec2(0, 0));
}

} // namespace
