/*
 * Feeds hand-made SDL events to PointerInput and checks the frames it gives back, with no window
 * involved. Handle gathers events and TakeFrame hands over the result: taps and the pressed mark
 * belong to one frame, while the held state lasts until release. Mouse events come in window
 * points and finger events as fractions of the window, and both have to end up in drawable pixels.
 */
#include "pointer_input.h"

#include <gtest/gtest.h>

namespace parklot::app {
namespace {

// The device in which defaults to an ordinary mouse. Passing SDL_TOUCH_MOUSEID makes the event
// look like one SDL derived from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives touch positions as 0 to 1 across the window, so the point scale plays no part for
// them.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

const glm::vec2 kPointScale{2, 2};  // a high-DPI window: two pixels per point
const glm::ivec2 kDrawable{1080, 1920};

TEST(PointerInput, AClickIsOneTapInDrawablePixels) {
  PointerInput input;
  input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), kPointScale, kDrawable);
  FrameInput frame = input.TakeFrame();
  ASSERT_EQ(frame.taps.size(), 1u);
  EXPECT_EQ(frame.taps[0].screen, glm::vec2(200, 400));
  EXPECT_EQ(frame.taps[0].object, nullptr);
  EXPECT_TRUE(frame.pointerPressed);
  EXPECT_TRUE(frame.pointerHeld);

  frame = input.TakeFrame();
  EXPECT_TRUE(frame.taps.empty()) << "a tap is delivered in one frame only";
  EXPECT_TRUE(frame.pointerHeld) << "still held until released";
  EXPECT_FALSE(frame.pointerPressed);

  input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 110, 210), kPointScale, kDrawable);
  frame = input.TakeFrame();
  EXPECT_TRUE(frame.taps.empty());
  EXPECT_TRUE(frame.pointerReleased);
  EXPECT_FALSE(frame.pointerHeld);
  EXPECT_EQ(frame.pointer, glm::vec2(220, 420));
}

TEST(PointerInput, ATouchCountsOnceEvenWithItsMouseCopy) {
  PointerInput input;
  input.Handle(Finger(SDL_FINGERDOWN, 0.25f, 0.5f), kPointScale, kDrawable);
  // What SDL sends as well when it copies touches to the mouse.
  input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 480, SDL_TOUCH_MOUSEID), kPointScale, kDrawable);
  FrameInput frame = input.TakeFrame();
  ASSERT_EQ(frame.taps.size(), 1u);
  // The touch is at 0.25 * 1080 = 270 and 0.5 * 1920 = 960. The mouse copy, doubled from (135,
  // 480), is the same point, so only the number of taps shows whether it was counted.
  EXPECT_EQ(frame.taps[0].screen, glm::vec2(270, 960));
  EXPECT_TRUE(frame.pointerHeld);

  // The copy's release arrives while the finger is still down, and must not end the hold.
  input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 135, 480, SDL_TOUCH_MOUSEID), kPointScale, kDrawable);
  frame = input.TakeFrame();
  EXPECT_TRUE(frame.pointerHeld) << "the finger is still down";
  input.Handle(Finger(SDL_FINGERUP, 0.25f, 0.5f), kPointScale, kDrawable);
  frame = input.TakeFrame();
  EXPECT_FALSE(frame.pointerHeld);
  EXPECT_TRUE(frame.pointerReleased);
}

TEST(PointerInput, EveryFingerDownIsATapAndOnlyTheLastLiftReleases) {
  PointerInput input;
  input.Handle(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1), kPointScale, kDrawable);
  input.Handle(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2), kPointScale, kDrawable);
  EXPECT_EQ(input.TakeFrame().taps.size(), 2u);
  // One of two fingers lifts: the pointer counts as held while another finger is down, so no
  // release is reported yet.
  input.Handle(Finger(SDL_FINGERUP, 0.1f, 0.1f, 1), kPointScale, kDrawable);
  FrameInput frame = input.TakeFrame();
  EXPECT_FALSE(frame.pointerReleased);
  EXPECT_TRUE(frame.pointerHeld);
  input.Handle(Finger(SDL_FINGERUP, 0.9f, 0.9f, 2), kPointScale, kDrawable);
  EXPECT_TRUE(input.TakeFrame().pointerReleased);
}

TEST(PointerInput, OtherButtonsAndMotionAreNoTaps) {
  PointerInput input;
  input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), kPointScale, kDrawable);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 30;
  motion.motion.y = 40;
  input.Handle(motion, kPointScale, kDrawable);
  const FrameInput frame = input.TakeFrame();
  EXPECT_TRUE(frame.taps.empty());
  EXPECT_FALSE(frame.pointerHeld);
  // Motion still moves the pointer, from (30, 40) points to (60, 80) pixels, although it presses
  // nothing.
  EXPECT_EQ(frame.pointer, glm::vec2(60, 80));
}

TEST(PointerInput, PressAndReleaseInOneFrame) {
  PointerInput input;
  input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), kPointScale, kDrawable);
  // Both events fall before one TakeFrame. The frame has to report press and release together, or
  // a quick click would be lost, while held shows the state at its end.
  input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 5, 5), kPointScale, kDrawable);
  const FrameInput frame = input.TakeFrame();
  EXPECT_EQ(frame.taps.size(), 1u);
  EXPECT_TRUE(frame.pointerPressed);
  EXPECT_TRUE(frame.pointerReleased);
  EXPECT_FALSE(frame.pointerHeld);
}

}  // namespace
}  // namespace parklot::app
