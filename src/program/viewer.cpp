// The room viewer: browse the world's rooms and tile screens in a window.

#include <SDL.h>

#include <cstddef>
#include <string>

#include "app/game/sim_clock.h"
#include "core/log.h"
#include "frame_pacing.h"
#include "modes.h"
#include "present/presenter.h"
#include "render/framebuffer.h"
#include "render/rgba.h"

namespace {

// Either Alt key counts, so Alt+Return toggles full screen with whichever side is held.
constexpr Uint16 kAltMask = KMOD_LALT | KMOD_RALT;

// Which picture the viewer shows; the last two rooms of the list are left out
// of browsing.
struct ViewerState {
  // Index into the world's rooms. It starts at room 2, and the first next or previous brings it
  // below browsable.
  std::size_t room = 2;
  // Name of a screen to show instead of the room; empty means the room is shown. Home and End set
  // it, and either arrow clears it.
  std::string screen;
  // A value of 0 turns next and previous into no-ops, so the modulo never divides by zero.
  std::size_t browsable = 0;

  void next() {
    if (browsable == 0) return;
    room = (room + 1) % browsable;
    screen.clear();
  }
  void previous() {
    if (browsable == 0) return;
    // Adding browsable before subtracting keeps the unsigned index from wrapping: with 5 browsable
    // rooms, room 0 goes to (0 + 5 - 1) % 5 = 4.
    room = (room + browsable - 1) % browsable;
    screen.clear();
  }
};

// Draws into a fresh framebuffer. A room index past the room list leaves the framebuffer as
// constructed.
render::Framebuffer drawView(const Data& data, const ViewerState& view) {
  render::Framebuffer fb;
  // A name missing from the screens map falls back to the room, just as an empty name does.
  const auto screen = view.screen.empty() ? data.world.screens.end() : data.world.screens.find(view.screen);
  if (screen != data.world.screens.end())
    render::drawScreen(fb, data.tiles, data.world, screen->second);
  else if (view.room < data.world.rooms.size())
    render::drawRoom(fb, data.tiles, data.world.rooms[view.room], render::kPlayAreaTop);
  return fb;
}

}  // namespace

// Returns 0 after Escape, a window close, or quitAfterFrames frames when that count is positive.
// Returns 1 when SDL or the window cannot be opened.
int runViewer(const Data& data, int quitAfterFrames) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    core::log(core::LogLevel::Error, "SDL_Init: %s", SDL_GetError());
    return 1;
  }
  int result = 0;
  {
    present::Presenter presenter;
    if (!presenter.open("Quillhaven", 960, 600, false)) {
      result = 1;
    } else {
      ViewerState view;
      // Fewer than three rooms leave nothing to browse; the viewer then shows black.
      view.browsable = data.world.rooms.size() > 2 ? data.world.rooms.size() - 2 : 0;
      app::SimClock clock{};
      game::FramePacer pacer(game::systemFrameClock());
      Uint64 last = SDL_GetPerformanceCounter();
      const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
      bool running = true;
      for (int frames = 0; running; ++frames) {
        if (quitAfterFrames > 0 && frames >= quitAfterFrames) break;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
          if (e.type == SDL_QUIT) running = false;
          if (e.type != SDL_KEYDOWN) continue;
          switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
              running = false;
              break;
            case SDLK_HOME:
              view.screen = "title";
              break;
            case SDLK_END:
              view.screen = "end";
              break;
            case SDLK_RIGHT:
              view.next();
              break;
            case SDLK_LEFT:
              view.previous();
              break;
            case SDLK_F11:
              presenter.toggleFullscreen();
              break;
            case SDLK_RETURN:
              if (e.key.keysym.mod & kAltMask) presenter.toggleFullscreen();
              break;
            default:
              break;
          }
        }
        // Nothing is simulated here; the clock only keeps the viewer's time like the game's.
        const Uint64 now = SDL_GetPerformanceCounter();
        // Ticks divided by the counter frequency give seconds: 500 ticks at 1000 per second
        // advance the clock by 0.5.
        clock.advance(static_cast<double>(now - last) / frequency);
        last = now;
        // Every frame is redrawn from the view state and mapped through the palette.
        presenter.present(render::toRgba(drawView(data, view), data.palette));
        pacer.frameDone(presenter.refreshRate());
      }
    }
  }
  SDL_Quit();
  return result;
}
