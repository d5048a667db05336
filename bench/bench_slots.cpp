// The save and load views over nine slots, listed as the menu lists them when
// a view opens: the first listing and the ones after it, which find nothing
// changed. Two sets of slots: hostile ones, each save the longest history a
// save may hold written as a thousand runs over all of it, beside an 8192 x
// 8192 picture of a few hundred kilobytes, with the reading and replay of one
// such save as a load makes them; and the saves of a long game, 6 million
// steps with a key held at every other one (3 million runs, some 59 MB). And
// the largest saves the writer can make, a history at its bound with a run
// for every step, whose listing must hold no more than their headers.

#include <lodepng.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/game/game_app.h"
#include "app/pause/pause_flow.h"
#include "app/game/quick_save.h"
#include "bench.h"
#include "data/shipped_data.h"
#include "render/game_graphics.h"
#include "render/rgba.h"
#include "sim/input_history.h"
#include "ui/menu_art.h"

namespace {

namespace fs = std::filesystem;

std::string overlappingSave() {
  const std::uint64_t last = sim::kMaxHistorySteps - 1;
  std::string text = "{\"format\":\"tumbold-quicksave\",\"version\":2,\"saved_at\":1,\"steps\":" +
                     std::to_string(sim::kMaxHistorySteps) + ",\"keys\":[";
  for (int i = 0; i < 1000; ++i) text += (i ? ",[0," : "[0,") + std::to_string(last) + "," + std::to_string(i & 255) + "]";
  return text + "]}";
}

// One bit of grey per pixel keeps the encoding small; decoded as RGBA it is 256 MB.
std::vector<unsigned char> hugePicture() {
  const unsigned side = 8192;
  std::vector<unsigned char> bits(side / 8 * side, 0);
  std::vector<unsigned char> png;
  lodepng::encode(png, bits, side, side, LCT_GREY, 1);
  return png;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 where there is none.
long statusKb(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// The process's peak resident memory so far, in MB (ru_maxrss is in kB on
// Linux, in bytes on macOS).
double peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
  return static_cast<double>(usage.ru_maxrss) / (1024 * 1024);
#else
  return static_cast<double>(usage.ru_maxrss) / 1024;
#endif
}

// The first listing of the slots, then the mean of twenty more. The peak
// memory of the first: where Linux lets the high-water mark be reset, its
// rise over the memory in use before the listing; elsewhere how far it raised
// the process's peak (nothing when it stayed below an earlier one).
void timeListings(const app::PauseFlow& flow) {
  const bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
  const long before = statusKb("VmRSS");
  const double peakBefore = peakMb();
  auto start = std::chrono::steady_clock::now();
  std::size_t readable = 0;
  for (const auto& info : flow.listSlots()) readable += info.readable ? 1 : 0;
  const double first = bench::seconds(start);
  const long highWater = statusKb("VmHWM");
  if (reset && before >= 0 && highWater >= 0)
    std::printf("peak memory of the first listing: %.1f MB above the %.1f MB in use before it\n",
                static_cast<double>(highWater - before) / 1024, static_cast<double>(before) / 1024);
  else
    std::printf("the first listing raised the peak memory by %.1f MB (from %.1f MB)\n", peakMb() - peakBefore,
                peakBefore);
  const int rounds = 20;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) flow.listSlots();
  std::printf("listing nine slots: first %.3f s, again %.3f ms (%zu of 9 readable)\n", first,
              bench::seconds(start) * 1000 / rounds, readable);
}

// A game with its pause flow over slots in a scratch folder, which goes with it.
struct SlotBench {
  std::optional<render::GameGraphics> graphics = render::loadGameGraphics(data_test::kRoot);
  std::optional<ui::MenuArt> art = ui::MenuArt::load(data_test::kRoot);
  fs::path folder;
  std::unique_ptr<app::GameApp> game;
  std::unique_ptr<app::PauseFlow> flow;

  explicit SlotBench(const std::string& name)
      : folder(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    const data_test::Shipped& data = data_test::shipped();
    if (!data.complete() || !graphics || !art) {
      std::printf("the shipped data set does not load\n");
      return;
    }
    game = std::make_unique<app::GameApp>(data.content, *data.program, *graphics, nullptr);
    flow = std::make_unique<app::PauseFlow>(*game, *art, folder);
  }
  ~SlotBench() {
    flow.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  SlotBench(const SlotBench&) = delete;
  SlotBench& operator=(const SlotBench&) = delete;
};

}  // namespace

TUMBOLD_BENCHMARK(slot_listing) {
  SlotBench bench("bench_slots");
  if (!bench.flow) return;
  app::PauseFlow& flow = *bench.flow;
  const std::string save = overlappingSave();
  const std::vector<unsigned char> picture = hugePicture();
  for (int slot = 0; slot <= app::PauseFlow::kSlots; ++slot) {
    const fs::path path = flow.slotPath(slot);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << save;
    fs::path picturePath = path;
    std::ofstream(picturePath.replace_extension(".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  }
  std::printf("each slot: a save of %zu bytes, a picture of %zu bytes\n", save.size(), picture.size());

  timeListings(flow);

  auto start = std::chrono::steady_clock::now();
  const auto loaded = app::readQuickSave(flow.slotPath(1));
  std::printf("reading one for a load: %.1f ms (%zu steps)\n", bench::seconds(start) * 1000,
              loaded ? loaded->keys.size() : 0);
  if (loaded) {
    start = std::chrono::steady_clock::now();
    const bool replayed = bench.game->loadHistory(loaded->keys);
    std::printf("replaying it: %.2f s (%s)\n", bench::seconds(start), replayed ? "replayed" : "stopped short");
  }
}

TUMBOLD_BENCHMARK(slot_listing_long_games) {
  SlotBench bench("bench_slots_long");
  if (!bench.flow) return;
  app::PauseFlow& flow = *bench.flow;
  const ui::MenuArt* art = &*bench.art;
  app::QuickSave save;
  save.savedAt = 1;
  save.keys.assign(6000000, 0);
  for (std::size_t i = 0; i < save.keys.size(); i += 2) save.keys[i] = 8;
  render::RgbaImage thumb;
  thumb.width = art->emptyThumb.width;
  thumb.height = art->emptyThumb.height;
  thumb.pixels.assign(static_cast<std::size_t>(thumb.width) * thumb.height, 0xFF336699u);
  for (int slot = 0; slot <= app::PauseFlow::kSlots; ++slot) {
    const fs::path path = flow.slotPath(slot);
    fs::create_directories(path.parent_path());
    fs::path picturePath = path;
    if (!app::writeQuickSave(path, save) || !render::saveRgbaPng(picturePath.replace_extension(".png"), thumb)) {
      std::printf("the saves cannot be written in %s\n", bench.folder.string().c_str());
      return;
    }
  }
  std::error_code ignored;
  std::printf("each slot: a save of %ju bytes, %zu steps\n", fs::file_size(flow.slotPath(1), ignored),
              save.keys.size());
  timeListings(flow);
}

namespace {

// The largest save the writer makes: every step of a history at the bound a
// run of its own (255 and 254 in turn), written in pieces, so that making it
// does not raise the memory the listing is measured by.
std::uintmax_t writeLargestSave(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "{\"check\":{\"energy\":-2147483648,\"lives\":-2147483648,\"room\":-2147483648,\"score\":-2147483648,"
         "\"x\":-2147483648,\"y\":-2147483648},\"format\":\"tumbold-quicksave\",\"keys\":[";
  std::string piece;
  char run[64];
  for (std::uint64_t i = 0; i < sim::kMaxHistorySteps; ++i) {
    const int n = std::snprintf(run, sizeof run, "%s[%llu,%llu,%d]", i ? "," : "", static_cast<unsigned long long>(i),
                                static_cast<unsigned long long>(i), i % 2 ? 254 : 255);
    piece.append(run, static_cast<std::size_t>(n));
    if (piece.size() > (1u << 20)) {
      out << piece;
      piece.clear();
    }
  }
  out << piece << "],\"saved_at\":-9223372036854775808,\"steps\":" << sim::kMaxHistorySteps << ",\"version\":2}";
  out.close();
  std::error_code error;
  return out ? fs::file_size(path, error) : 0;
}

}  // namespace

TUMBOLD_BENCHMARK(slot_listing_largest_saves) {
  SlotBench bench("bench_slots_largest");
  if (!bench.flow) return;
  app::PauseFlow& flow = *bench.flow;
  auto start = std::chrono::steady_clock::now();
  fs::create_directories(flow.slotPath(1).parent_path());
  const std::uintmax_t size = writeLargestSave(flow.slotPath(0));
  std::error_code error;
  for (int slot = 1; slot <= app::PauseFlow::kSlots && !error; ++slot)
    fs::copy_file(flow.slotPath(0), flow.slotPath(slot), error);
  if (size == 0 || error) {
    std::printf("the saves cannot be written in %s\n", bench.folder.string().c_str());
    return;
  }
  std::printf("each slot: the largest save, %ju bytes (%.0f MB; the readers take up to %ju), %llu steps; "
              "written in %.1f s\n",
              size, static_cast<double>(size) / 1e6, app::maxQuickSaveBytes(),
              static_cast<unsigned long long>(sim::kMaxHistorySteps), bench::seconds(start));
  timeListings(flow);
}
