// The interactive game: start-up, the main loop paced to the display and tear-down.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/game/game_app.h"
#include "app/game/sim_clock.h"
#include "audio/music.h"
#include "core/files.h"
#include "core/log.h"
#include "frame_pacing.h"
#include "game_driver.h"
#include "game_loop.h"
#include "input/controls.h"
#include "modes.h"
#include "present/audio.h"
#include "present/presenter.h"
#include "render/game_graphics.h"
#include "render/hud_screen.h"
#include "render/rgba.h"
#include "sim/script_program.h"
#include "ui/menu_art.h"

namespace fs = std::filesystem;

namespace {

// The window's starting size in screen coordinates, before any full screen from the settings is
// applied.
constexpr int kWindowWidth = 1044;
constexpr int kWindowHeight = 720;
constexpr int kMusicRate = 48000;
constexpr Uint16 kAltMask = KMOD_LALT | KMOD_RALT;

// Shuts SDL down when the objects that need it are gone: declared before them,
// destroyed after them.
struct SdlSession {
  ~SdlSession() { SDL_Quit(); }
};

// F11, or Enter while either Alt key is held.
bool isFullscreenToggle(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return false;
  const SDL_Keycode key = e.key.keysym.sym;
  return key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & kAltMask) != 0);
}

// A made-up F1 press with no window, timestamp or modifiers, pushed onto the event queue so that
// handleEvent sees it like a real key.
SDL_Event f1Press() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.timestamp = 0;
  e.key.windowID = 0;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 0;
  e.key.keysym.scancode = SDL_SCANCODE_F1;
  e.key.keysym.sym = SDLK_F1;
  e.key.keysym.mod = KMOD_NONE;
  return e;
}

// Everything the loop drives, borrowed from runGame, which owns it.
class GameLoop {
 public:
  GameLoop(GameDriver& driver, present::Presenter& presenter, present::Audio& audio, audio::Music& music,
           input::Controls& controls, bool windowed)
      : driver_(driver), presenter_(presenter), audio_(audio), music_(music), controls_(controls),
        windowed_(windowed) {}

  // Runs until the window closes, the player quits from the title, or after
  // quitAfterFrames frames (when positive).
  void run(int quitAfterFrames, int pressF1At);

 private:
  void handleEvent(const SDL_Event& e);
  void handleMenuEvent(const SDL_Event& e);
  void applyChangedSettings();
  void runTicks(unsigned ticks);
  void playMusicRequests();
  void playSoundRequests();
  void takeScreenshot();

  GameDriver& driver_;
  present::Presenter& presenter_;
  present::Audio& audio_;
  audio::Music& music_;
  input::Controls& controls_;
  const bool windowed_;
  bool running_ = true;
  int titleTimer_ = 0;
  app::SimClock clock_{};
  game::FramePacer pacer_{game::systemFrameClock()};
};

// Each pass pushes the optional scripted F1, handles events, menu navigation and settings,
// restores the title, runs the ticks for the real time that passed, plays audio requests, presents
// and paces. frames counts passes begun, so quitAfterFrames 3 runs exactly three passes.
void GameLoop::run(int quitAfterFrames, int pressF1At) {
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  int frames = 0;
  while (running_) {
    if (quitAfterFrames > 0 && frames >= quitAfterFrames) break;
    // A pressF1At of 0 pushes the key before the first poll, and a negative value never matches.
    if (frames == pressF1At) {
      SDL_Event press = f1Press();
      if (SDL_PushEvent(&press) < 0) core::log(core::LogLevel::Error, "SDL_PushEvent: %s", SDL_GetError());
    }
    ++frames;

    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // Held navigation is polled once a frame while the menu is open, besides what the events gave.
    if (driver_.menuOpen()) driver_.nav(controls_.pollNav());
    applyChangedSettings();

    // titleTimer_ is handed to saveScreenshot; a positive value counts down one per frame, and at
    // zero the default title comes back.
    if (titleTimer_ > 0 && --titleTimer_ == 0) presenter_.setTitle(game::kWindowTitle);

    const Uint64 now = SDL_GetPerformanceCounter();
    // last moves on even when no tick is due, so the same span of time is never counted twice.
    const unsigned ticks = clock_.advance(static_cast<double>(now - last) / frequency);
    last = now;
    runTicks(ticks);

    playMusicRequests();
    playSoundRequests();
    // The picture is composed and shown even while the menu stops the ticks.
    presenter_.present(driver_.compose());
    // The rate is read again each frame, so the pacing follows the window to another display.
    pacer_.frameDone(presenter_.refreshRate());
  }
}

void GameLoop::handleEvent(const SDL_Event& e) {
  // Quitting ends the loop only after this frame; the event still goes on to the code below.
  if (e.type == SDL_QUIT) running_ = false;
  if (isFullscreenToggle(e)) {
    presenter_.toggleFullscreen();
    // The settings file keeps the state, unless --windowed decides it for this run.
    if (!windowed_) driver_.fullscreenToggled(presenter_.fullscreen());
    return;
  }
  // Outside the menu each event gives at most one command: a screenshot is taken here, and any
  // other command goes to the driver.
  if (!driver_.menuOpen()) {
    const input::Command command = controls_.handleEvent(e);
    if (command == input::Command::Screenshot)
      takeScreenshot();
    else if (command != input::Command::None)
      driver_.commands({command});
    return;
  }
  // Hot-plugging still reaches the controls; their command is the menu's business.
  controls_.handleEvent(e);
  handleMenuEvent(e);
}

void GameLoop::handleMenuEvent(const SDL_Event& e) {
  const std::optional<SDL_Scancode> key = input::Controls::keyPressed(e);
  // When driver_.capture takes the press, nothing else sees it; otherwise the bound screenshot key
  // still works inside the menu.
  if (driver_.capture(key, input::Controls::buttonPressed(e))) return;
  if (key && *key == controls_.bindings.key(input::Action::Screenshot))
    takeScreenshot();
  else
    driver_.nav(controls_.navEvent(e));
}

void GameLoop::applyChangedSettings() {
  std::optional<app::Settings> s = driver_.changedSettings();
  if (!s) return;
  // --windowed keeps the window as it is; the menu cannot switch it.
  if (windowed_) s->fullscreen = presenter_.fullscreen();
  game::applySettings(*s, presenter_, audio_, music_, controls_);
}

void GameLoop::runTicks(unsigned ticks) {
  // The driver returning false ends the game. Ticks still due when the menu opens mid-batch are
  // never run, since the clock has already counted that time.
  for (unsigned i = 0; i < ticks && running_ && !driver_.menuOpen(); ++i)
    running_ = driver_.tick(controls_.heldBits(), controls_.escapeHeld(), controls_.jumpButtonHeld());
}

void GameLoop::playMusicRequests() {
  const auto requests = driver_.takeMusic();
  // With neither music set loaded, the requests just fetched are thrown away.
  if (requests.empty() || !(music_.adlibLoaded() || music_.beeperLoaded())) return;
  const SDL_AudioDeviceID device = audio_.device();
  // The lock keeps SDL's audio callback from running while the music state changes; device 0 means
  // no device is open.
  if (device != 0) SDL_LockAudioDevice(device);
  for (const auto& r : requests) {
    // Kind 1 goes to tickNow and any other kind starts a tune; in both cases flag is read as a
    // boolean.
    if (r.kind == 1)
      music_.tickNow(r.flag != 0);
    else
      music_.startTune(r.tune, r.flag != 0);
  }
  if (device != 0) SDL_UnlockAudioDevice(device);
}

void GameLoop::playSoundRequests() {
  const auto requests = driver_.takeSounds();
  for (const auto& s : requests) {
    // Kind 0 is the jump at full volume; any other kind is the energy sound for n at half volume.
    if (s.kind == 0)
      audio_.play(game::kJumpSound, 1.0f);
    else
      audio_.play(game::energySoundName(s.n), 0.5f);
  }
}

void GameLoop::takeScreenshot() {
  game::saveScreenshot(driver_.compose(), game::screenshotFolders(), presenter_, titleTimer_);
}

}  // namespace

// Returns 1 when the assets, scripts, SDL or the window fail, and 0 once the loop ends. Missing
// sound or music only leaves the game silent.
int runGame(const Data& data, const fs::path& root, int quitAfterFrames, int pressF1At, bool windowed) {
  std::optional<render::GameGraphics> graphics = render::loadGameGraphics(root);
  if (!graphics) return 1;
  std::optional<sim::ScriptProgram> program = sim::compileScripts(data.world);
  if (!program) return 1;
  const sim::Content content = simContent(data);
  std::optional<render::HudScreen> hud = render::loadHudScreen(root, *graphics, data.world);
  if (!hud) return 1;
  std::optional<ui::MenuArt> menuArt = ui::MenuArt::load(root);
  if (!menuArt) return 1;

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    core::log(core::LogLevel::Error, "SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SdlSession sdl;
  // Audio is started as a separate subsystem, so its failure still leaves a playable game.
  const bool haveAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!haveAudio) core::log(core::LogLevel::Error, "no sound: %s", SDL_GetError());

  present::Presenter presenter;
  audio::Music music(kMusicRate);
  present::Audio audio;
  if (haveAudio && audio.open()) {
    game::loadSounds(audio, root);
    const fs::path folder = root / "assets" / "audio";
    // A missing music file becomes an empty buffer, and music.load decides whether to accept it.
    std::vector<std::uint8_t> adlib = core::readFile(folder / "adlib.dat").value_or(std::vector<std::uint8_t>());
    std::vector<std::uint8_t> beeper = core::readFile(folder / "beeper.dat").value_or(std::vector<std::uint8_t>());
    if (music.load(std::move(adlib), std::move(beeper))) audio.setMusic(&music);
  }

  input::Controls controls;
  controls.bindings = input::Bindings::defaults();
  controls.open();

  // A return here destroys controls, audio, music and presenter before SdlSession calls SDL_Quit,
  // since they were declared after it.
  if (!presenter.open(game::kWindowTitle, kWindowWidth, kWindowHeight, false)) return 1;
  if (auto icon = render::loadRgbaPng(root / "assets" / "icon" / "icon_64.png")) presenter.setIcon(*icon);

  // Held on the heap: the application carries the whole simulation.
  auto game = std::make_unique<app::GameApp>(content, *program, *graphics, &*hud);
  // Reads the settings file; created after the application, destroyed before it.
  auto driver = std::make_unique<GameDriver>(*game, *menuArt, game::prefsFolder());
  // A copy, so that --windowed can force windowed mode for this run without changing the driver's
  // settings.
  app::Settings settings = driver->flow.settings;
  if (windowed) settings.fullscreen = false;
  game::applySettings(settings, presenter, audio, music, controls);

  GameLoop loop(*driver, presenter, audio, music, controls, windowed);
  loop.run(quitAfterFrames, pressF1At);
  return 0;
}
