// Every way into every room, come in as a player comes in: walking over each edge
// (the doors among them), sinking through each crack, jumping up through each way up,
// riding the balloon or a lift, or pressing fire at a touch box that takes him elsewhere. Then
// the keys are let go. Where he comes in is where he starts again after losing a
// life, so it must be safe: he keeps his energy and comes to stand clear of every
// solid tile, and nothing solid is inside him on the way.

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shipped_data.h"

namespace {

using data_test::ballRoom;
using data_test::bodyClear;
using data_test::footing;
using data_test::Game;
using data_test::settledWrong;
using data_test::shipped;
using data_test::Spot;
using data_test::standingSpots;

constexpr std::uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kFire = 16;

// How the hero leaves the spot he stands on: the keys held throughout or pressed once,
// after standing still for a while first (on a cracked floor, sinking meanwhile).
struct Way {
  const char* name;
  std::uint8_t keys;
  bool held;
  int stillFirst;
};
const Way kWays[] = {
    {"waiting", 0, false, 0},
    {"walking left", kLeft, true, 0},
    {"walking right", kRight, true, 0},
    {"a plain jump", kUp, false, 0},
    {"fire", kFire, false, 0},
    {"walking left while sinking", kLeft, true, 24},
    {"walking right while sinking", kRight, true, 24},
};
// A running jump over the edge or up through a way up, the keys held until he is in:
// where he lands is where he first stands, and starts again, so no harm is there. (His
// head may brush the rock over an edge's opening as he lands: he walks out of it.)
const Way kJumps[] = {
    {"jumping left", kUp | kLeft, true, 0},
    {"jumping right", kUp | kRight, true, 0},
};

// Riding the balloon or being lifted off by it: the hero is carried, not yet come in.
bool riding(const sim::GameState& s) { return s.state >= 12 && s.state <= 21; }

// Plays the hero from the spot until he comes into another room, no further than
// where nothing moves him any more. False when he never comes in, or loses a life
// before he does.
bool comeIn(Game& game, int room, const Way& way) {
  const int lives = game.state().lives;
  int still = 0, lastX = game.state().x, lastY = game.state().y;
  for (int step = 0; step < 1000 && still < 40; ++step) {
    if (!game.run(way.held || step == 0 ? way.keys : 0, 1)) return false;
    const auto& s = game.state();
    if (s.lives != lives || s.energy == 0 || s.endCode != 0) return false;
    if (s.room != room && !riding(s)) return true;
    still = s.x == lastX && s.y == lastY && !riding(s) ? still + 1 : 0;
    lastX = s.x;
    lastY = s.y;
  }
  return false;
}

// What is wrong with the hero's coming in, played on with no keys: empty when nothing.
std::string afterComingIn(Game& game, bool bodyToo = true) {
  const auto& s = game.state();
  const int energy = s.energy, lives = s.lives;
  int room = s.room;
  bool stood = false;
  // (Sinking at a crack's edge, his body goes down through the floor beside it.)
  const auto inside = [&] {
    const auto& here = shipped().world->rooms[s.room];
    const bool sinking = footing(here, s.x, s.y) == 3 || footing(here, s.x, s.y - 1) == 3;
    return bodyToo && s.currentLift < 0 && !sinking && !bodyClear(here, s.x, s.y);
  };
  const auto at = [&] { return " at x " + std::to_string(s.x) + " y " + std::to_string(s.y); };
  if (inside()) return "comes in with something solid inside him" + at();
  // The boulders come at random gaps, some longer than the 300 steps that show a
  // room's other dangers: in their run he waits out several of them.
  for (int step = 0; step < (ballRoom(room) ? 1500 : 300); ++step) {
    if (!game.run(0, 1)) return "stops the simulation: " + game.error();
    if (s.room != room) {
      // Falling on through a shaft he never stood in, or sinking on through a cracked
      // floor, is still coming in.
      if (stood) return "stood, then left for room " + std::to_string(s.room) + at();
      room = s.room;
      step = 0;
    }
    const int under = footing(shipped().world->rooms[s.room], s.x, s.y);
    stood = stood || (s.state == 1 && s.onGround && (under == 1 || under == 2 || s.currentLift >= 0));
    if (s.lives != lives || s.energy < energy)
      return "loses energy (" + std::to_string(energy) + " to " + std::to_string(s.energy) +
             (s.lives != lives ? ", and a life)" : ")") + at();
    if (inside()) return "has something solid inside him" + at();
  }
  return bodyToo ? settledWrong(s) : std::string();
}

// A finding without the place it names, so that findings alike are told once.
std::string withoutPlace(std::string text) {
  const auto at = text.find(" at x ");
  if (at == std::string::npos) return text;
  auto end = text.find(" y ", at + 6) + 3;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
  return text.erase(at, end - at);
}

// Plays every way of ways from every spot of every room into the next room, once for
// each place, state and speed he comes in with, and reports what went wrong there; the
// play must come into more than the given number of rooms.
void playArrivals(const Way* ways, std::size_t count, bool bodyToo, std::size_t rooms) {
  ASSERT_TRUE(shipped().complete());
  const auto& world = *shipped().world;
  // The boulders already running, as they are when he comes back up into their run:
  // he waits a while at the run's top, and is then made whole again.
  Spot spot([](Game& game) {
    game.placeHero(27, 8, 144);
    game.run(0, 1500);
    auto& s = game.state();
    s.energy = static_cast<std::uint8_t>(shipped().world->energyFull);
    s.enterPending = 1;
  });
  // Each coming in is played once: by room, place, state and speed.
  std::set<std::tuple<int, int, int, int, int>> played;
  std::map<std::string, std::vector<std::string>> failed;
  std::set<int> entered;
  for (const auto& room : world.rooms) {
    // The open sky the balloon crosses is seen from the basket only.
    if (room.id >= 75 || room.id == 46 || room.id == 54) continue;
    for (const auto& [x, y] : standingSpots(room)) {
      const bool sinking = footing(room, x, y) == 3;
      for (std::size_t w = 0; w < count; ++w) {
        const Way& way = ways[w];
        if (way.stillFirst && !sinking) continue;
        Game& game = spot.at(room.id, x, y);
        // The mirror lets him through with what it asks for in his pockets.
        if (way.keys == kFire) game.give(42);
        if (!game.run(0, 3 + way.stillFirst) || game.state().room != room.id) continue;
        if (!comeIn(game, room.id, way)) continue;
        const auto& s = game.state();
        if (!played.insert({s.room, s.x, s.y, s.state, s.vy}).second) continue;
        entered.insert(s.room);
        const std::string into = "room " + std::to_string(s.room), where = std::to_string(s.x) + "," + std::to_string(s.y);
        const std::string wrong = afterComingIn(game, bodyToo);
        if (wrong.empty()) continue;
        failed["into " + into + " from room " + std::to_string(room.id) + " " + way.name + ": " + withoutPlace(wrong)]
            .push_back(where);
      }
    }
  }
  for (const auto& [what, places] : failed)
    ADD_FAILURE() << what << " (coming in at " << places.front() << (places.size() > 1 ? " and " : "")
                  << (places.size() > 1 ? std::to_string(places.size() - 1) + " more" : "") << ")";
  EXPECT_GT(entered.size(), rooms) << "too few rooms come into: the play is not reaching the ways";
}

TEST(ShippedArrivals, EveryWayIntoARoomEndsStandingClearAndUnharmed) {
  if (!TUMBOLD_OPTIMISED) GTEST_SKIP() << "every way into every room is played in the optimised build";
  playArrivals(kWays, std::size(kWays), true, 70);
}

TEST(ShippedArrivals, ARunningJumpIntoARoomLandsClearOfHarm) {
  if (!TUMBOLD_OPTIMISED) GTEST_SKIP() << "every way into every room is played in the optimised build";
  playArrivals(kJumps, std::size(kJumps), false, 60);
}

// The lifts carry the hero between rooms: up from the stop each starts at and down
// again, with their switch thrown. The cargo lift carries the porter's load, not him.
TEST(ShippedArrivals, EveryLiftRideEndsStandingClearAndUnharmed) {
  ASSERT_TRUE(shipped().complete());
  const Way kRides[] = {{"riding up", kUp, false, 0}, {"riding down", kDown, false, 0}};
  int rides = 0;
  for (std::size_t i = 0; i < shipped().world->lifts.size(); ++i) {
    Game game;
    auto& s = game.state();
    const sim::LiftState lift = s.lifts[i];
    if (lift.type != 0 || lift.room == 29 || lift.room == 30) continue;
    s.entities[static_cast<std::size_t>(shipped().world->liftSwitchEntity)].var = 1;
    game.placeHero(lift.room, lift.x + 4, lift.y + lift.top);
    ASSERT_TRUE(game.run(0, 3));
    for (const Way& ride : kRides) {
      const int from = s.room;
      ASSERT_TRUE(comeIn(game, from, ride)) << "the lift in room " << from << " never leaves it " << ride.name;
      const std::string wrong = afterComingIn(game);
      EXPECT_EQ(wrong, "") << "into room " << int(s.room) << " from room " << from << " " << ride.name;
      ++rides;
    }
  }
  EXPECT_EQ(rides, 6) << "three lifts, each ridden up and down";
}

}  // namespace
