#pragma once

// The shipped data set loaded once per test program, and a small driver that runs
// the simulation on it from a chosen place.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/palette.h"
#include "core/files.h"
#include "assets/tile_set.h"
#include "sim/content.h"
#include "sim/script_program.h"
#include "sim/simulation.h"
#include "world/world.h"

namespace data_test {

inline const std::filesystem::path kRoot = TUMBOLD_SOURCE_DIR;

struct Shipped {
  std::optional<assets::TileSet> tiles = assets::loadTileSet(kRoot / "assets" / "graphics");
  std::optional<world::World> world = world::loadWorld(kRoot / "world" / "world.json");
  std::optional<assets::Palette> palette = assets::loadPalette(kRoot / "assets" / "palettes" / "vga.json");
  std::optional<sim::ScriptProgram> program = world ? sim::compileScripts(*world) : std::nullopt;
  sim::Content content;

  Shipped() {
    if (!tiles || !world || !palette) return;
    content = sim::makeContent(*world, *tiles, *palette);
  }
  bool complete() const { return tiles && world && palette && program; }
};

inline const Shipped& shipped() {
  static const Shipped data;
  return data;
}

// Quadrant attribute of a room at a page pixel (y from the top of the screen): 0
// open, 1 solid, 2 one-way, 3 sinking.
inline int attrAt(const world::Room& room, int x, int y) {
  const auto& tiles = *shipped().tiles;
  if (x < 0 || x >= 320 || y < 40 || y >= 200) return 0;
  const int tile = room.tiles[(y - 40) / 16][x / 16];
  if (tile >= tiles.collisionTiles) return 0;
  return tiles.attributes[tile][2 * (((y - 40) / 8) & 1) + ((x / 8) & 1)];
}

// Whether the room is one of the boulder run's.
inline bool ballRoom(int room) {
  const auto& rooms = shipped().world->ballRooms;
  return std::find(rooms.begin(), rooms.end(), room) != rooms.end();
}

// Whether the hero's body at (x, y) is clear of solid tiles.
inline bool bodyClear(const world::Room& room, int x, int y) {
  for (int probe : {10, 18, 26, 29})
    for (int dy : {0, 8, 16, 23})
      if (attrAt(room, x + probe, y + dy) == 1) return false;
  return true;
}

// The names the tile set gives its tiles ("village.sign", "ledge_l" ...), by id.
inline std::map<int, std::string> tileNames() {
  std::map<int, std::string> names;
  const auto text = core::readTextFile(kRoot / "assets" / "graphics" / "tiles.json");
  if (!text) return names;
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("names") || !json["names"].is_object()) return names;
  for (const auto& [id, name] : json["names"].items())
    if (name.is_string()) names[std::stoi(id)] = name.get<std::string>();
  return names;
}

// A new game on the shipped world, optionally moved elsewhere before its first step.
class Game {
 public:
  Game() : simulation_(shipped().content, *shipped().program) { simulation_.newGame(); }

  sim::GameState& state() { return simulation_.state; }
  const std::string& error() const { return simulation_.error; }
  // The simulation itself, for the tools that drive one (the autopilot's search).
  sim::Simulation& simulation() { return simulation_; }

  // Puts the hero into a room before the first step, as if he had just arrived.
  void placeHero(int room, int x, int y) {
    auto& s = simulation_.state;
    s.room = static_cast<std::uint8_t>(room);
    s.x = static_cast<std::int16_t>(x);
    s.y = static_cast<std::int16_t>(y);
    s.checkpointRoom = s.room;
    s.checkpointX = s.x;
    s.checkpointY = s.y;
  }

  // Hands the hero an object as if he had picked it up.
  void give(int object) {
    auto& s = simulation_.state;
    s.objects[object].room = 254;
    s.objects[object].seen = 1;
    s.carried[2] = s.carried[1];
    s.carried[1] = s.carried[0];
    s.carried[0] = object;
  }

  // Runs steps with one input byte; false once the simulation stopped. The speech
  // bubbles shown meanwhile are kept in bubbles.
  bool run(std::uint8_t input, int steps) {
    for (int i = 0; i < steps; ++i) {
      simulation_.ops.clear();
      if (!simulation_.beginStep(input) || !simulation_.endStep()) return false;
      for (const auto& op : simulation_.ops)
        if (op.kind == sim::PageOpKind::Bubble) bubbles.push_back(op);
    }
    return true;
  }

  // The page operations of the last step run.
  const std::vector<sim::PageOp>& lastOps() const { return simulation_.ops; }

  // A copy of the game as it stands, to try something from here.
  void restore(const sim::GameState& state) {
    simulation_.state = state;
    simulation_.error.clear();
  }

  // Runs with one input until the condition holds or the step budget is spent.
  bool runUntil(std::uint8_t input, int budget, const std::function<bool(const sim::GameState&)>& done) {
    for (int i = 0; i < budget; ++i) {
      if (done(simulation_.state)) return true;
      if (!run(input, 1)) return false;
    }
    return done(simulation_.state);
  }

  // One press of fire, released again so that the next press counts.
  bool fire() { return run(16, 1) && run(0, 4); }

  std::vector<sim::PageOp> bubbles;

 private:
  sim::Simulation simulation_;
};

// The first of the hero's foot probes, in the order the game tries them, with
// something under it: the one he stands by; -1 when none has.
inline int footProbe(const world::Room& room, int x, int y) {
  for (int probe : {10, 18, 26, 29})
    if (attrAt(room, x + probe, y + 24) != 0) return probe;
  return -1;
}

// Whether any of the hero's foot probes has something under it at (x, y).
inline bool floorUnder(const world::Room& room, int x, int y) { return footProbe(room, x, y) >= 0; }

// Where the hero stands when nothing moves him any more: on the ground, his body clear
// of solid tiles, his feet on the top of a quadrant that holds him and not on a
// sinking floor still carrying him down. Empty when he does not stand like that.
inline std::string settledWrong(const sim::GameState& s) {
  const auto& room = shipped().world->rooms[s.room];
  std::ostringstream out;
  out << "in room " << int(s.room) << " at x " << s.x << " y " << s.y << " (state " << int(s.state) << ")";
  if (s.state != 1 || !s.onGround) return out.str() + ": not standing";
  if (s.currentLift >= 0) return {};  // on a lift's floor, which is no tile
  if (!bodyClear(room, s.x, s.y)) return out.str() + ": inside a solid tile";
  if ((s.y + 24) % 8 != 0) return out.str() + ": feet between two quadrant tops";
  const int probe = footProbe(room, s.x, s.y);
  if (probe < 0) return out.str() + ": nothing under the feet";
  if (attrAt(room, s.x + probe, s.y + 24) == 3) return out.str() + ": still sinking";
  if (attrAt(room, s.x + probe, s.y + 23) != 0) return out.str() + ": feet inside the floor";
  return {};
}

// The hero's spots on top of a surface: x, and y of his top, in one room.
inline std::vector<std::pair<int, int>> standingSpots(const world::Room& room) {
  std::vector<std::pair<int, int>> spots;
  for (int y = 40; y <= 168; y += 8) {
    for (int x = 0; x <= 280; ++x) {
      if (!bodyClear(room, x, y)) continue;
      const int probe = footProbe(room, x, y);
      if (probe >= 0 && attrAt(room, x + probe, y + 23) == 0) spots.push_back({x, y});
    }
  }
  return spots;
}

// The first attribute under the hero's feet, in probe order: what he stands on.
inline int footing(const world::Room& room, int x, int y) {
  const int probe = footProbe(room, x, y);
  return probe < 0 ? 0 : attrAt(room, x + probe, y + 24);
}

// A game standing in a room, from which the hero is put down at one spot after another.
class Spot {
 public:
  // prepare, when given, plays the new game on a while before it is kept.
  explicit Spot(const std::function<void(Game&)>& prepare = {}) {
    if (prepare) prepare(game_);
    base_ = game_.state();
  }
  Game& at(int room, int x, int y) {
    game_.restore(base_);
    game_.placeHero(room, x, y);
    return game_;
  }

 private:
  Game game_;
  sim::GameState base_;
};

}  // namespace data_test
