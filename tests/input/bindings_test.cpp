/*
 * Checks the input bindings through their public calls: the defaults, swapping keys and buttons
 * between actions, refusals, display names and the identifiers the settings file stores. Each test
 * starts from Bindings::defaults() or an empty Bindings and compares whole sets with ==. A refused
 * bind must therefore leave every key and button as it was. Swaps are tested in both directions,
 * including the case where the action giving up a key or button had none to hand back. The name
 * and identifier tests also pass out-of-range enum values and expect the placeholder results "?",
 * "NONE", "" or the invalid value.
 */
#include <gtest/gtest.h>

#include "input/bindings.h"
#include "input/names.h"

using input::Action;
using input::Bindings;

namespace {

// The loops below index this array, the names table and the bindable table by the same position,
// up to input::kActionCount, so all three must keep the same order and length.
constexpr Action kAll[] = {Action::MoveLeft, Action::MoveRight, Action::Jump,      Action::Down,
                           Action::Fire,     Action::QuickSave, Action::QuickLoad, Action::Screenshot};

TEST(Bindings, DefaultsAndActionTable) {
  const Bindings b = Bindings::defaults();
  EXPECT_EQ(b.key(Action::MoveLeft), SDL_SCANCODE_LEFT);
  EXPECT_EQ(b.key(Action::MoveRight), SDL_SCANCODE_RIGHT);
  EXPECT_EQ(b.key(Action::Jump), SDL_SCANCODE_UP);
  EXPECT_EQ(b.key(Action::Down), SDL_SCANCODE_DOWN);
  EXPECT_EQ(b.key(Action::Fire), SDL_SCANCODE_SPACE);
  EXPECT_EQ(b.key(Action::QuickSave), SDL_SCANCODE_F5);
  EXPECT_EQ(b.key(Action::QuickLoad), SDL_SCANCODE_F8);
  EXPECT_EQ(b.key(Action::Screenshot), SDL_SCANCODE_F1);
  const SDL_GameControllerButton none = SDL_CONTROLLER_BUTTON_INVALID;
  // One entry per action in kAll's order: Jump on B, Fire on A, QuickSave on BACK, and every other
  // action unbound.
  const Bindings::Buttons buttons = {none, none, SDL_CONTROLLER_BUTTON_B, none, SDL_CONTROLLER_BUTTON_A,
                                     SDL_CONTROLLER_BUTTON_BACK, none, none};
  EXPECT_EQ(b.buttons, buttons);

  // An empty binding set really is empty: no action silently holds button A.
  for (Action a : kAll) EXPECT_EQ(Bindings().button(a), none);

  const char* names[] = {"MOVE LEFT", "MOVE RIGHT", "JUMP", "DOWN", "ACTION", "QUICK SAVE", "QUICK LOAD", "SCREENSHOT"};
  // Only the three movement actions (left, right, down) can never take a controller button.
  const bool bindable[] = {false, false, true, false, true, true, true, true};
  for (std::size_t i = 0; i < input::kActionCount; ++i) {
    EXPECT_STREQ(input::actionName(kAll[i]), names[i]);
    EXPECT_EQ(input::controllerBindable(kAll[i]), bindable[i]) << names[i];
  }
  // 8 is one past the eight actions and 0xFFFFFFFFu is far out of range; both must give an empty
  // name rather than a neighbouring one.
  EXPECT_STREQ(input::actionName(static_cast<Action>(8)), "");
  EXPECT_STREQ(input::actionName(static_cast<Action>(0xFFFFFFFFu)), "");
  EXPECT_FALSE(input::controllerBindable(static_cast<Action>(8)));
}

TEST(Bindings, KeysSwapBetweenActions) {
  Bindings b = Bindings::defaults();
  // Space belonged to Fire in the defaults, so Fire receives Jump's old Up key in exchange.
  ASSERT_TRUE(b.bindKey(Action::Jump, SDL_SCANCODE_SPACE));
  EXPECT_EQ(b.key(Action::Jump), SDL_SCANCODE_SPACE);
  EXPECT_EQ(b.key(Action::Fire), SDL_SCANCODE_UP);

  // Binding an action's own key changes nothing.
  const Bindings before = b;
  ASSERT_TRUE(b.bindKey(Action::Jump, SDL_SCANCODE_SPACE));
  EXPECT_EQ(b, before);

  // A fresh key swaps with nobody.
  ASSERT_TRUE(b.bindKey(Action::Down, SDL_SCANCODE_S));
  EXPECT_EQ(b.key(Action::Down), SDL_SCANCODE_S);
  EXPECT_EQ(b.key(Action::Screenshot), SDL_SCANCODE_F1);

  // An action without a key passes "no key" to the one it takes the key from.
  Bindings sparse;
  // sparse starts with every key unbound; only QuickLoad is given L, so QuickSave has nothing to
  // pass back.
  sparse.keys[input::index(Action::QuickLoad)] = SDL_SCANCODE_L;
  ASSERT_TRUE(sparse.bindKey(Action::QuickSave, SDL_SCANCODE_L));
  EXPECT_EQ(sparse.key(Action::QuickSave), SDL_SCANCODE_L);
  EXPECT_EQ(sparse.key(Action::QuickLoad), SDL_SCANCODE_UNKNOWN);
}

TEST(Bindings, ReservedKeysAndButtonsAreRefused) {
  const Bindings defaults = Bindings::defaults();
  // Each of these keys is refused for every action, and the copy must still equal the defaults
  // afterwards.
  for (SDL_Scancode key : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F11,
                           SDL_SCANCODE_KP_ENTER}) {
    for (Action a : kAll) {
      Bindings b = defaults;
      EXPECT_FALSE(b.bindKey(a, key)) << key;
      EXPECT_EQ(b, defaults);
    }
  }
  for (SDL_GameControllerButton button :
       {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}) {
    Bindings b = defaults;
    // START and the four D-pad directions are refused even for Fire, which does accept ordinary
    // buttons.
    EXPECT_FALSE(b.bindButton(Action::Fire, button)) << button;
    EXPECT_EQ(b, defaults);
  }
  for (Action a : {Action::MoveLeft, Action::MoveRight, Action::Down}) {
    Bindings b = defaults;
    // A plain face button is still refused for the movement actions, so the refusal depends on the
    // action, not only on the button.
    EXPECT_FALSE(b.bindButton(a, SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(b, defaults);
  }
  Bindings b = defaults;
  // An action value outside the enum is refused for keys as well, with nothing written.
  EXPECT_FALSE(b.bindKey(static_cast<Action>(8), SDL_SCANCODE_A));
  EXPECT_EQ(b, defaults);
}

TEST(Bindings, ButtonsSwapBetweenActions) {
  Bindings b = Bindings::defaults();
  // B was Jump's default, so Jump receives Fire's old A.
  ASSERT_TRUE(b.bindButton(Action::Fire, SDL_CONTROLLER_BUTTON_B));
  EXPECT_EQ(b.button(Action::Fire), SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(b.button(Action::Jump), SDL_CONTROLLER_BUTTON_A);

  // TOUCHPAD is unbound in this set, so QuickLoad simply takes it and no other action changes.
  ASSERT_TRUE(b.bindButton(Action::QuickLoad, SDL_CONTROLLER_BUTTON_TOUCHPAD));
  EXPECT_EQ(b.button(Action::QuickLoad), SDL_CONTROLLER_BUTTON_TOUCHPAD);

  // Screenshot had no button: taking VIEW from quick save leaves quick save unbound.
  ASSERT_TRUE(b.bindButton(Action::Screenshot, SDL_CONTROLLER_BUTTON_BACK));
  EXPECT_EQ(b.button(Action::Screenshot), SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_EQ(b.button(Action::QuickSave), SDL_CONTROLLER_BUTTON_INVALID);
  // The movement actions never gain a button through a swap.
  EXPECT_EQ(b.button(Action::MoveLeft), SDL_CONTROLLER_BUTTON_INVALID);
  EXPECT_EQ(b.button(Action::Down), SDL_CONTROLLER_BUTTON_INVALID);
}

TEST(Names, KeyDisplayNames) {
  EXPECT_EQ(input::keyName(SDL_SCANCODE_UNKNOWN), "NONE");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_LEFT), "LEFT ARROW");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_RIGHT), "RIGHT ARROW");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_UP), "UP ARROW");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_DOWN), "DOWN ARROW");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_RETURN), "RETURN");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_SPACE), "SPACE");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_F5), "F5");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_KP_ENTER), "KEYPAD ENTER");
  EXPECT_EQ(input::keyName(SDL_SCANCODE_A), "A");
  // Scancodes SDL has no name for, and values past its table.
  EXPECT_EQ(input::keyName(static_cast<SDL_Scancode>(300)), "?");
  EXPECT_EQ(input::keyName(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), "?");
  EXPECT_EQ(input::keyName(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 100)), "?");
}

TEST(Names, ButtonDisplayNames) {
  // Indexed by button value 0 to 20; the four D-pad buttons, 11 to 14, display as NONE, like the
  // invalid and out-of-range values checked after the loop.
  const char* expected[] = {"A",    "B",    "X",    "Y",     "VIEW", "GUIDE", "MENU",
                            "LS",   "RS",   "LB",   "RB",    "NONE", "NONE",  "NONE",
                            "NONE", "SHARE", "P1", "P2",    "P3",   "P4",    "TOUCHPAD"};
  for (int b = 0; b <= 20; ++b)
    EXPECT_EQ(input::buttonName(static_cast<SDL_GameControllerButton>(b)), expected[b]) << b;
  EXPECT_EQ(input::buttonName(SDL_CONTROLLER_BUTTON_INVALID), "NONE");
  EXPECT_EQ(input::buttonName(static_cast<SDL_GameControllerButton>(21)), "NONE");
  EXPECT_EQ(input::buttonName(static_cast<SDL_GameControllerButton>(-2)), "NONE");
}

// The settings file stores these identifiers: every key and button must come back as itself.
TEST(Names, IdentifiersRoundTrip) {
  int named = 0;
  // Scancode 0 is UNKNOWN and is skipped; keys with an empty identifier are not checked, but more
  // than 200 must have one.
  for (int k = 1; k < SDL_NUM_SCANCODES; ++k) {
    const auto key = static_cast<SDL_Scancode>(k);
    const std::string id = input::keyId(key);
    if (id.empty()) continue;
    ++named;
    // SDL names two scancodes "Return"; the second one reads back as the main Return key.
    const SDL_Scancode expected = key == SDL_SCANCODE_RETURN2 ? SDL_SCANCODE_RETURN : key;
    EXPECT_EQ(input::keyFromId(id), expected) << id;
  }
  EXPECT_GT(named, 200);
  EXPECT_EQ(input::keyId(SDL_SCANCODE_UNKNOWN), "");
  EXPECT_EQ(input::keyId(SDL_SCANCODE_F1), "F1");
  EXPECT_EQ(input::keyId(SDL_SCANCODE_SPACE), "Space");
  EXPECT_EQ(input::keyFromId(""), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(input::keyFromId("No Such Key"), SDL_SCANCODE_UNKNOWN);

  // Unlike keys, every real button below SDL_CONTROLLER_BUTTON_MAX must have an identifier, so an
  // empty one stops the test.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const auto button = static_cast<SDL_GameControllerButton>(b);
    const std::string id = input::buttonId(button);
    ASSERT_FALSE(id.empty()) << b;
    EXPECT_EQ(input::buttonFromId(id), button) << id;
  }
  EXPECT_EQ(input::buttonId(SDL_CONTROLLER_BUTTON_A), "a");
  EXPECT_EQ(input::buttonId(SDL_CONTROLLER_BUTTON_BACK), "back");
  EXPECT_EQ(input::buttonId(SDL_CONTROLLER_BUTTON_INVALID), "");
  EXPECT_EQ(input::buttonId(static_cast<SDL_GameControllerButton>(SDL_CONTROLLER_BUTTON_MAX)), "");
  EXPECT_EQ(input::buttonFromId(""), SDL_CONTROLLER_BUTTON_INVALID);
  EXPECT_EQ(input::buttonFromId("nonsense"), SDL_CONTROLLER_BUTTON_INVALID);

  // A whole binding set survives the trip through identifiers.
  Bindings b = Bindings::defaults();
  b.bindKey(Action::Fire, SDL_SCANCODE_LCTRL);
  b.bindButton(Action::Screenshot, SDL_CONTROLLER_BUTTON_PADDLE3);
  // back starts empty and is filled only from identifiers, so any entry that fails the round trip,
  // including unbound ones written as "", makes the two sets differ.
  Bindings back;
  for (std::size_t i = 0; i < input::kActionCount; ++i) {
    back.keys[i] = input::keyFromId(input::keyId(b.keys[i]));
    back.buttons[i] = input::buttonFromId(input::buttonId(b.buttons[i]));
  }
  EXPECT_EQ(back, b);
}

}  // namespace
