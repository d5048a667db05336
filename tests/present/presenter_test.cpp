/*
 * Tests the presenter's placement arithmetic and its SDL renderer path. placePicture fits a source
 * picture into an output at one scale, centres it and returns a value that tests false for
 * degenerate sizes; planScaling decides whether a scale counts as whole and which whole
 * enlargement factor k to use. RendererPath opens a Presenter on SDL's window-less dummy driver
 * with the software renderer, presents pictures and reads the pixels back. The last test calls a
 * Presenter that was never opened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "present/presenter.h"

using present::placePicture;
using present::planScaling;
using present::Presenter;

namespace {

TEST(Placement, ScalesToFitAndCentres) {
  // 1044 / 348 and 720 / 240 are both 3, so the picture fills the output exactly at scale 3.
  auto exact = placePicture(348, 240, 1044, 720);
  ASSERT_TRUE(exact);
  EXPECT_DOUBLE_EQ(exact->scale, 3.0);
  EXPECT_EQ(exact->x, 0);
  EXPECT_EQ(exact->y, 0);
  EXPECT_EQ(exact->width, 1044);
  EXPECT_EQ(exact->height, 720);

  // The scale is min(1920 / 348 ≈ 5.52, 1080 / 240 = 4.5) = 4.5, so the width is 348 × 4.5 = 1566
  // and x = (1920 − 1566) / 2 = 177.
  auto wide = placePicture(348, 240, 1920, 1080);
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->scale, 4.5);
  EXPECT_EQ(wide->width, 1566);
  EXPECT_EQ(wide->height, 1080);
  EXPECT_EQ(wide->x, 177);
  EXPECT_EQ(wide->y, 0);

  // A tall output letterboxes above and below.
  auto tall = placePicture(320, 200, 640, 1000);
  ASSERT_TRUE(tall);
  // The scale is min(640 / 320 = 2, 1000 / 200 = 5) = 2, giving 640 × 400 with y = (1000 − 400) /
  // 2 = 300.
  EXPECT_EQ(tall->width, 640);
  EXPECT_EQ(tall->height, 400);
  EXPECT_EQ(tall->x, 0);
  EXPECT_EQ(tall->y, 300);

  // Odd leftovers round the offset down; the picture never leaves the output.
  auto odd = placePicture(348, 240, 1045, 721);
  ASSERT_TRUE(odd);
  // The width limits the scale to 1045 / 348, which makes the height 240 × 1045 / 348 ≈ 720.69;
  // the test expects 721, the whole output.
  EXPECT_EQ(odd->width, 1045);
  EXPECT_EQ(odd->height, 721);
  // The height limits the scale to 300 / 240 = 1.25, so the width is 348 × 1.25 = 435 and x = (701
  // − 435) / 2 = 133, rounded down from 133.
  auto narrow = placePicture(348, 240, 701, 300);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->height, 300);
  EXPECT_EQ(narrow->width, 435);
  EXPECT_EQ(narrow->x, 133);
  EXPECT_LE(narrow->x + narrow->width, 701);
}

TEST(Placement, DegenerateSizes) {
  EXPECT_FALSE(placePicture(348, 240, 0, 0));  // minimised
  EXPECT_FALSE(placePicture(348, 240, 1044, 0));
  EXPECT_FALSE(placePicture(0, 240, 1044, 720));
  EXPECT_FALSE(placePicture(348, -1, 1044, 720));
  // A tiny output still gets at least one pixel.
  auto tiny = placePicture(348, 240, 1, 1);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 1);
  EXPECT_EQ(tiny->x, 0);
  EXPECT_EQ(tiny->y, 0);
  // The scale is 100 / 1000 = 0.1, so the height is 1 and y = (100 − 1) / 2 = 49 after rounding
  // down.
  auto sliver = placePicture(1000, 10, 100, 100);
  ASSERT_TRUE(sliver);
  EXPECT_EQ(sliver->height, 1);
  EXPECT_EQ(sliver->y, 49);
}

TEST(Placement, ScalingPlan) {
  // A whole scale needs no enlargement, so k is 1. Otherwise k is the next whole number above the
  // scale: 4.5 gives 5 and 1.01 gives 2. A shrink (0.8) and a false second argument both keep k at
  // 1.
  auto three = planScaling(3.0, true);
  EXPECT_TRUE(three.integral);
  EXPECT_EQ(three.k, 1);
  auto between = planScaling(4.5, true);
  EXPECT_FALSE(between.integral);
  EXPECT_EQ(between.k, 5);
  EXPECT_EQ(planScaling(1.01, true).k, 2);
  auto shrink = planScaling(0.8, true);
  EXPECT_FALSE(shrink.integral);
  EXPECT_EQ(shrink.k, 1);
  EXPECT_EQ(planScaling(4.5, false).k, 1);
  // Floating-point noise around a whole factor still counts as whole.
  EXPECT_TRUE(planScaling(2.0000000001, true).integral);
  EXPECT_TRUE(planScaling(1.9999999999, true).integral);
  EXPECT_TRUE(planScaling(1.0, true).integral);
}

// Red and blue alternate with the parity of x + y, so any shift or blend between neighbours
// changes a pixel the tests check.
render::RgbaImage checkerPicture(int w, int h) {
  render::RgbaImage img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.push_back(((x + y) & 1) ? 0xFFFF0000u : 0xFF0000FFu);
  return img;
}

// The real renderer path on SDL's window-less video driver with the software renderer.
class RendererPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hints for the video and render driver take effect only if they are set before SDL_Init.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
  }
  void TearDown() override {
    // The presenter's window, renderer and textures are destroyed while SDL is still initialised.
    presenter.reset();
    SDL_Quit();
  }
  bool open(int w, int h) {
    presenter = std::make_unique<Presenter>();
    return presenter->open("test", w, h, true);
  }
  // The presented picture, read back from the renderer's output.
  std::vector<std::uint32_t> readBack(int w, int h) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    // The pitch is w × 4 bytes because each ARGB8888 pixel takes four bytes.
    SDL_RenderReadPixels(presenter->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
    return out;
  }
  std::unique_ptr<Presenter> presenter;
};

TEST_F(RendererPath, WholeMultiplesAreSharpAndCentred) {
  ASSERT_TRUE(open(100, 60));
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(presenter->renderer, &w, &h);
  ASSERT_EQ(w, 100);
  ASSERT_EQ(h, 60);
  presenter->present(checkerPicture(20, 10));  // scale min(5, 6) = 5: 100 x 50 at (0, 5)
  EXPECT_EQ(presenter->texW, 20);
  EXPECT_EQ(presenter->texH, 10);
  EXPECT_EQ(presenter->target, nullptr);
  const auto px = readBack(w, h);
  // Alpha is forced to opaque, so the comparisons look only at the colour channels of the
  // read-back.
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x] | 0xFF000000u; };
  for (int x = 0; x < 100; x += 7) {
    EXPECT_EQ(at(x, 0), 0xFF000000u) << x;  // black bar above
    EXPECT_EQ(at(x, 59), 0xFF000000u) << x;
  }
  // Every 5 x 5 block is one source pixel, colours unchanged (BGRA byte order respected).
  for (int sy = 0; sy < 10; ++sy)
    for (int sx = 0; sx < 20; ++sx) {
      const std::uint32_t want = ((sx + sy) & 1) ? 0xFFFF0000u : 0xFF0000FFu;
      // The first and last pixel of each 5 × 5 block are checked, which catches blocks that are
      // off by one pixel in either direction.
      EXPECT_EQ(at(sx * 5, 5 + sy * 5), want);
      EXPECT_EQ(at(sx * 5 + 4, 5 + sy * 5 + 4), want);
    }
}

TEST_F(RendererPath, FractionalScalesUseTheEnlargedTarget) {
  ASSERT_TRUE(open(90, 30));
  presenter->present(checkerPicture(20, 10));  // scale min(4.5, 3) = 3: whole
  // At a whole scale no enlarged target is used, so targetScale stays 0.
  EXPECT_EQ(presenter->targetScale, 0);
  SDL_SetWindowSize(presenter->window, 45, 30);
  render::RgbaImage flat;
  flat.width = 20;
  flat.height = 10;
  flat.pixels.assign(200, 0xFF00FF00u);
  presenter->present(flat);  // scale 2.25: through a 3x target
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(presenter->renderer, &w, &h);
  ASSERT_EQ(w, 45);
  // An enlarged target can exist only if the renderer supports render targets, so its size is
  // checked only then.
  if (SDL_RenderTargetSupported(presenter->renderer)) {
    EXPECT_EQ(presenter->targetScale, 3);
    ASSERT_NE(presenter->target, nullptr);
    int tw = 0, th = 0;
    SDL_QueryTexture(presenter->target, nullptr, nullptr, &tw, &th);
    // The target is the 20 × 10 picture enlarged by k = 3, which is 60 × 30.
    EXPECT_EQ(tw, 60);
    EXPECT_EQ(th, 30);
  }
  const auto px = readBack(w, h);
  // 45 x 22.5 rounds to 45 x 23 at (0, 3); a flat colour stays flat when filtered.
  EXPECT_EQ(px[static_cast<std::size_t>(15) * w + 20] | 0xFF000000u, 0xFF00FF00u);
  // Row 1 lies in the black bar above the picture, which starts at y = 3.
  EXPECT_EQ(px[static_cast<std::size_t>(1) * w + 20] | 0xFF000000u, 0xFF000000u);

  // A new picture size replaces the textures.
  presenter->present(checkerPicture(9, 3));
  EXPECT_EQ(presenter->texW, 9);
  EXPECT_EQ(presenter->texH, 3);
}

TEST_F(RendererPath, BrokenOrEmptyPicturesAreIgnored) {
  ASSERT_TRUE(open(64, 48));
  render::RgbaImage empty;
  presenter->present(empty);
  render::RgbaImage lying;
  lying.width = 100;
  lying.height = 100;
  lying.pixels.assign(10, 0xFFFFFFFFu);  // fewer pixels than its size claims
  presenter->present(lying);
  // Neither the empty picture nor the one with too few pixels created a texture.
  EXPECT_EQ(presenter->texture, nullptr);
  presenter->setIcon(lying);
  presenter->setIcon(checkerPicture(16, 16));

  std::vector<std::uint32_t> out = {7};
  // On the renderer path, offscreen rendering reports failure and leaves the output vector as it
  // was.
  EXPECT_FALSE(presenter->renderOffscreen(checkerPicture(4, 4), 8, 8, true, out));
  EXPECT_EQ(out, std::vector<std::uint32_t>{7});
}

TEST_F(RendererPath, FullScreenFollowsTheWindowState) {
  ASSERT_TRUE(open(64, 48));
  EXPECT_FALSE(presenter->fullscreen());
  presenter->setFullscreen(false);  // already windowed: nothing to do
  EXPECT_FALSE(presenter->fullscreen());
  presenter->toggleFullscreen();
  EXPECT_TRUE(presenter->fullscreen());
  presenter->setFullscreen(true);
  EXPECT_TRUE(presenter->fullscreen());
  presenter->toggleFullscreen();
  EXPECT_FALSE(presenter->fullscreen());
  presenter->setTitle("other title");
  EXPECT_STREQ(SDL_GetWindowTitle(presenter->window), "other title");
}

// Each call on a presenter with no window returns without effect; the refresh rate reads 0.
TEST(PresenterWithoutWindow, CallsAreHarmless) {
  Presenter p;
  EXPECT_FALSE(p.fullscreen());
  p.setFullscreen(true);
  p.toggleFullscreen();
  p.setTitle("x");
  p.setIcon(checkerPicture(2, 2));
  p.present(checkerPicture(2, 2));
  EXPECT_FALSE(p.ensureTextures(2, 2, 1));
  EXPECT_EQ(p.refreshRate(), 0);
}

}  // namespace
