// orvella-render --png run as a program: the picture it writes and the scales it refuses.

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/frame_renderer.h"
#include "panel/panel_scene.h"
#include "params/eq_params.h"

namespace orvella {
namespace {

namespace fs = std::filesystem;

// Each test starts the tool through the shell with both output streams redirected into a directory
// of its own, then judges the exit status, the captured text and the files left behind. The
// fixture makes that directory before the test body and removes it afterwards, so tests share
// nothing on disk. Pictures are decoded by cairo into packed words. One test compares those words
// with a raster made in-process from the same panel document; the others check dimensions and
// refusals.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words;  // premultiplied 0xAARRGGBB, as cairo reads it back
};

// Cairo reports a failed load through the surface's status, not a null pointer, so the status is
// checked before the pixels are touched, and the error surface is destroyed like a good one. A
// failure comes back as an empty optional.
std::optional<Png> read_png(const fs::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<Png> png;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        png.emplace();
        png->width = cairo_image_surface_get_width(surface);
        png->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < png->height; ++y) {
            // The stride counts bytes and may include padding, so rows are copied one by one; the
            // result is packed, with pixel (x, y) at y * width + x.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            png->words.insert(png->words.end(), row, row + png->width);
        }
    }
    cairo_surface_destroy(surface);
    return png;
}

class RenderPng : public testing::Test {
  protected:
    void SetUp() override {
        // The process id separates test programs running at once, the test name separates tests
        // within one program.
        dir_ = fs::temp_directory_path() / ("orvella-png-test-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // Arguments go through the shell in single quotes; none of ours contains one.
    Run run(const std::vector<std::string>& args) const {
        std::string command = "'" ORVELLA_RENDER_TOOL "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        // On Linux an exit with 2 arrives as 512 in the raw status, hence the macros. -1 matches
        // no expected status.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / "stdout"),
                read_file(dir_ / "stderr")};
    }

    fs::path dir_;
};

TEST_F(RenderPng, WritesTheRasterisedPanelAtScaleOneAndTwo) {
    const EqParams params;
    SpectrumBands bands{};
    // No state options are passed below, so these values must equal the tool's own defaults or the
    // pictures differ.
    bands.fill(SPECTRUM_FLOOR_DB);
    const std::string document = build_panel_svg(params, 0.0f, 48000.0, bands);
    RendererOptions options = build_render_options();
    for (const std::uint32_t scale : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const fs::path path = dir_ / "panel.png";
        const Run r = run({"--png", path.string(), "--scale", std::to_string(scale)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "the picture replaces the document on standard output";
        EXPECT_EQ(r.err, "");
        const std::optional<Png> png = read_png(path);
        ASSERT_TRUE(png);
        // Both sizes are fatal checks because the loop below uses one index for both buffers.
        ASSERT_EQ(png->width, int(800 * scale));
        ASSERT_EQ(png->height, int(418 * scale));
        // The same pixels as the editor's rasteriser makes of the same document; PNG keeps colour
        // unpremultiplied, so translucent pixels may come back one step off.
        const std::optional<Pixmap> expected = rasterise(document, 800 * scale, 418 * scale, options);
        ASSERT_TRUE(expected);
        int differing = 0;
        for (std::size_t i = 0; i < png->words.size(); ++i) {
            const std::uint32_t a = png->words[i];
            const std::uint32_t b = expected->words()[i];
            for (int shift = 0; shift < 32; shift += 8) {
                // The casts to int keep the difference from wrapping. Channel values 0x40 and 0x41
                // pass, 0x40 and 0x42 count, and the break counts a pixel once however many
                // channels differ.
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) {
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // Both scales use the same path; without this the second round could read the first
        // round's picture.
        fs::remove(path);
    }
}

// The half falls on the height only: truncating or rounding half to even would both give 522.
TEST_F(RenderPng, SizeIsTheScaledPanelRoundedHalfAwayFromZero) {
    const fs::path png_path = dir_ / "panel.png";
    const fs::path svg_path = dir_ / "panel.svg";
    // 418 x 1.25 = 522.5 rounds up to 523.
    const Run r = run({"--png", png_path.string(), "--scale", "1.25", "--svg", svg_path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::optional<Png> png = read_png(png_path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 1000);
    EXPECT_EQ(png->height, 523);
    EXPECT_TRUE(read_file(svg_path).starts_with("<svg xmlns='"));
}

TEST_F(RenderPng, RefusesScalesItCannotRasteriseAndWritesNothing) {
    const fs::path path = dir_ / "panel.png";
    // The last two are valid numbers with unusable sizes: 0.0001 rounds to 0 by 0 pixels, 50 asks
    // for 40000 by 20900.
    for (const char* scale : {"0", "-1", "nan", "inf", "abc", "", "0.0001", "50"}) {
        SCOPED_TRACE(scale);
        const Run r = run({"--png", path.string(), "--scale", scale});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("orvella-render: ")) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_FALSE(fs::exists(path));
    }
    const Run without_png = run({"--scale", "2"});
    EXPECT_EQ(without_png.status, 2);
    EXPECT_EQ(without_png.out, "");
    // The parent directory does not exist, and the tool is expected to report that instead of
    // creating it.
    const Run unwritable = run({"--png", (dir_ / "missing" / "panel.png").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace orvella
