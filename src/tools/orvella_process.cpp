// orvella-process: runs a mono or stereo audio file through the equaliser, driving EqPlugin as a
// host does: create, typed-entry --set, initialise at the file's rate, reset, then blocks.
//
//   orvella-process [--set ID=TEXT]... [--change FRAME:ID=TEXT]... [--block N] IN.wav OUT.wav
//
// The file is streamed through in blocks. A --change splits the block at its frame, so the piece
// that starts there sees the new value in its settings snapshot. Reset and process run with the
// processor's flush-to-zero mode on, as in the standalone host. The output (32-bit float WAV) goes
// to a temporary file beside OUT and is renamed into place only when everything succeeded.
// Any failure: a one-line message on standard error, exit status 2, OUT untouched.

#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/flush_to_zero.h"
#include "plugin/eq_plugin.h"
#include "tools/sound_files.h"
#include "tools/tool_run.h"
#include "tools/typed_setting.h"

namespace {

using namespace orvella;
namespace fs = std::filesystem;

constexpr const char* TOOL = "orvella-process";
constexpr std::size_t MAX_BLOCK = std::size_t{1} << 20;

// A problem with the command line, its inputs or the output; printed as one line.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::vector<std::string> settings;  // ID=TEXT
    std::vector<std::string> changes;   // FRAME:ID=TEXT
    std::size_t block = 512;
    std::string in_path;
    std::string out_path;
};

// A parameter value that takes effect from a given frame on.
struct Change {
    std::uint64_t frame;
    Param* param;
    float normalised;
    std::string given;  // as given, for messages
};

std::string in_quotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

Change parse_change(EqParams& params, const std::string& given) {
    const auto colon = given.find(':');
    if (colon == std::string::npos)
        throw Failure("--change: expected FRAME:ID=TEXT, got " + in_quotes(given));
    const std::string_view frame_text = std::string_view(given).substr(0, colon);
    std::uint64_t frame = 0;
    const auto [end, error] =
        std::from_chars(frame_text.data(), frame_text.data() + frame_text.size(), frame);
    if (frame_text.empty() || error != std::errc{} || end != frame_text.data() + frame_text.size()) {
        throw Failure("--change: " + in_quotes(frame_text) + " is not a frame number");
    }
    const auto [param, normalised] =
        parse_typed_setting(params, std::string_view(given).substr(colon + 1), "--change");
    return {frame, param, normalised, given};
}

// Changes in frame order; those at one frame keep their command-line order, so the last of two
// for the same parameter wins.
std::vector<Change> parse_changes(EqParams& params, const std::vector<std::string>& given_changes) {
    std::vector<Change> changes;
    for (const std::string& given : given_changes) changes.push_back(parse_change(params, given));
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.frame < b.frame; });
    return changes;
}

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

struct Input {
    SoundFile file;
    SF_INFO info{};
};

Input open_input(const std::string& path) {
    Input in;
    in.file.reset(open_sound_file(utf8_path(path), in.info));
    if (!in.file) throw Failure("cannot read " + in_quotes(path) + ": " + sf_strerror(nullptr));
    if (in.info.channels < 1 || in.info.channels > 2) {
        throw Failure(in_quotes(path) + " has " + std::to_string(in.info.channels) +
                      " channels; only mono and stereo files can be processed");
    }
    if (in.info.samplerate <= 0) throw Failure(in_quotes(path) + " has no valid sample rate");
    return in;
}

// The output is written beside its target under a temporary name and renamed into place at the
// end; until then the file is removed on any failure.
class PendingOutput {
  public:
    PendingOutput(const std::string& target, const std::string& in_path, const SF_INFO& in_info)
        : target_(target) {
        const fs::path target_path = utf8_path(target);
        std::error_code ec;
        if (fs::equivalent(utf8_path(in_path), target_path, ec))
            throw Failure("refusing to overwrite the input file " + in_quotes(target));
        if (fs::is_directory(target_path, ec)) throw Failure(in_quotes(target) + " is a directory");

        const fs::path dir = target_path.has_parent_path() ? target_path.parent_path() : fs::path(".");
        fs::path stem = ".";
        stem += target_path.filename();
        stem += ".";
        const NewFile created = create_new_file(dir, stem);
        if (created.descriptor < 0) throw Failure("cannot write " + in_quotes(target) + ": " + created.error);
        temp_ = created.path;

        SF_INFO info{};
        info.samplerate = in_info.samplerate;
        info.channels = in_info.channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // The sound file owns the descriptor from here on, and closes it when opening fails too.
        file_.reset(sf_open_fd(created.descriptor, SFM_WRITE, &info, SF_TRUE));
        if (!file_) {
            const std::string reason = sf_strerror(nullptr);
            discard();
            throw Failure("cannot write " + in_quotes(target) + ": " + reason);
        }
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput() { discard(); }

    void write(const float* interleaved, sf_count_t frames) {
        if (sf_writef_float(file_.get(), interleaved, frames) != frames) {
            throw Failure("cannot write " + in_quotes(target_) + ": " + sf_strerror(file_.get()));
        }
    }

    void commit() {
        const int error = sf_close(file_.release());
        if (error != 0) throw Failure("cannot write " + in_quotes(target_) + ": " + sf_error_number(error));
        const std::string reason = replace_file(temp_, utf8_path(target_));
        if (!reason.empty()) throw Failure("cannot write " + in_quotes(target_) + ": " + reason);
        temp_.clear();
    }

  private:
    void discard() {
        file_.reset();
        if (!temp_.empty()) {
            std::error_code ignored;
            fs::remove(temp_, ignored);
            temp_.clear();
        }
    }

    std::string target_;
    fs::path temp_;
    SoundFile file_;
};

void process_file(const Options& options) {
    EqPlugin plugin;
    EqParams& params = *plugin.params();
    for (const std::string& setting : options.settings) {
        const auto [param, normalised] = parse_typed_setting(params, setting, "--set");
        param->set_normalised(normalised);
    }
    const std::vector<Change> changes = parse_changes(params, options.changes);

    Input in = open_input(options.in_path);
    PendingOutput out(options.out_path, options.in_path, in.info);
    const auto channel_count = static_cast<std::size_t>(in.info.channels);
    const std::size_t block = options.block;

    plugin.initialise(static_cast<float>(in.info.samplerate));
    {
        FlushToZeroGuard ftz;
        plugin.reset();
    }

    std::vector<float> interleaved(block * channel_count);
    std::vector<std::vector<float>> channels(channel_count, std::vector<float>(block));
    std::array<float*, 2> piece{};
    std::size_t next_change = 0;
    std::uint64_t position = 0;  // frame number of the block's first frame

    for (;;) {
        const sf_count_t read =
            sf_readf_float(in.file.get(), interleaved.data(), static_cast<sf_count_t>(block));
        if (read <= 0) break;
        const auto n = static_cast<std::size_t>(read);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t c = 0; c < channel_count; ++c)
                channels[c][i] = interleaved[i * channel_count + c];
        }

        // Pieces between the changes that fall inside this block.
        for (std::size_t start = 0; start < n;) {
            while (next_change < changes.size() && changes[next_change].frame == position + start) {
                changes[next_change].param->set_normalised(changes[next_change].normalised);
                ++next_change;
            }
            std::size_t end = n;
            if (next_change < changes.size() && changes[next_change].frame < position + n) {
                end = static_cast<std::size_t>(changes[next_change].frame - position);
            }
            for (std::size_t c = 0; c < channel_count; ++c) piece[c] = channels[c].data() + start;
            {
                FlushToZeroGuard ftz;
                plugin.process(std::span<float* const>(piece.data(), channel_count), end - start);
            }
            start = end;
        }

        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t c = 0; c < channel_count; ++c)
                interleaved[i * channel_count + c] = channels[c][i];
        }
        out.write(interleaved.data(), read);
        position += n;
    }
    if (sf_error(in.file.get()) != SF_ERR_NO_ERROR) {
        throw Failure("cannot read " + in_quotes(options.in_path) + ": " + sf_strerror(in.file.get()));
    }
    out.commit();

    for (std::size_t i = next_change; i < changes.size(); ++i) {
        std::cerr << TOOL << ": warning: --change " << changes[i].given << " ignored: the file ends at frame "
                  << position << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{
        "Processes a mono or stereo audio file through the ORVELLA equaliser, at the file's sample rate, "
        "and writes the result as a 32-bit float WAV file.",
        TOOL};
    app.add_option("--set", options.settings,
                   "Set a parameter before processing, as typed into a host (repeatable)")
        ->type_name("ID=TEXT")
        ->allow_extra_args(false);
    app.add_option(
           "--change", options.changes,
           "Set a parameter from frame FRAME on; the block is split there (repeatable; several at one frame "
           "apply together, in the order given)")
        ->type_name("FRAME:ID=TEXT")
        ->allow_extra_args(false);
    app.add_option("--block", options.block, "Frames per processing block (default 512)")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, MAX_BLOCK));
    app.add_option("IN", options.in_path, "Input audio file (mono or stereo)")->required();
    app.add_option("OUT", options.out_path, "Output WAV file; replaced only when processing succeeds")
        ->required();
    app.footer(
        "Parameter IDs: tilt pivot bass q low_cut high_cut volume bypass analog saturation low_slope "
        "high_slope "
        "bass_q. TEXT is what the parameter's own text entry accepts (e.g. volume=-6, bypass=on, "
        "low_slope=2).\n"
        "A --change at or past the end of the file is ignored with a warning.\n"
        "Exit status: 0 on success, 2 on any error (nothing is written then).");

    return run_tool(TOOL, app, argc, argv, [&] { process_file(options); });
}
