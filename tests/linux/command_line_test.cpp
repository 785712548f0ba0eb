#include "standalone/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "standalone/audio_layout.h"
#include "standalone/test_helpers.h"

namespace orvella {
namespace {

using test::contains;

struct Outcome {
    ParseResult result;
    std::string out;
    std::string err;
};

Outcome parse(std::vector<std::string> args) {
    args.insert(args.begin(), "orvella");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.result = parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(CommandLineHelp, ShortHelpListsEveryOptionWithoutTheParagraphs) {
    const Outcome o = parse({"-h"});
    EXPECT_FALSE(o.result.options.has_value());
    EXPECT_EQ(o.result.exit_code, 0);
    EXPECT_TRUE(o.err.empty());
    EXPECT_TRUE(contains(o.out, "ORVELLA\nMARROWEN\n" + std::string(PROGRAM_DESCRIPTION) + "\n")) << o.out;
    for (const OptionText& option : OPTION_TEXTS) {
        std::string heading;
        if (option.short_name != 0) heading.append("-").append(1, option.short_name).append(", ");
        heading.append("--").append(option.long_name).append(" <").append(option.value_name).append(">");
        EXPECT_TRUE(contains(o.out, heading)) << heading;
        EXPECT_TRUE(contains(o.out, option.help)) << option.long_name;
        if (!option.default_text.empty()) {
            EXPECT_TRUE(
                contains(o.out, std::string(option.help) + " [default: " + std::string(option.default_text)))
                << option.long_name;
        }
        if (!option.long_help.empty()) {
            EXPECT_FALSE(contains(o.out, option.long_help)) << option.long_name;
        }
    }
    EXPECT_TRUE(contains(o.out, "[possible values: auto, jack, alsa, dummy]"));
    EXPECT_FALSE(contains(o.out, "Use JACK for audio and MIDI"));
}

TEST(CommandLineHelp, LongHelpAddsTheParagraphsAndTheBackendValues) {
    const Outcome o = parse({"--help"});
    EXPECT_FALSE(o.result.options.has_value());
    EXPECT_EQ(o.result.exit_code, 0);
    // Word for word, as users read them.
    const std::vector<std::string> expected = {
        "The audio and MIDI backend to use",
        "The 'auto' option will try all backends in order, and falls back to the dummy backend with no audio "
        "input "
        "or output if the other backends are not available.",
        "The audio layout to use. Defaults to the first layout",
        "Specifying an empty argument or other invalid value will list all available audio layouts.",
        "The audio backend's sample rate",
        "The audio backend's period size",
        "This setting is ignored when using the JACK backend.",
        "The input device for the ALSA, CoreAudio, and WASAPI backends. No input will be connected if this "
        "is not "
        "specified",
        "Specifying an empty string or other invalid value will list all available input devices.",
        "The output device for the ALSA, CoreAudio, and WASAPI backends",
        "Specifying an empty string or other invalid value will list all available output devices.",
        "The input MIDI device for the ALSA, CoreAudio, and WASAPI backends",
        "Specifying an empty string or other invalid value will list all available MIDI inputs.",
        "The output output device for the ALSA, CoreAudio, and WASAPI backends",
        "Specifying an empty string or other invalid value will list all available MIDI output.",
        "If set to a port name ('foo:bar_1'), then all all inputs will be connected to that port. If the "
        "option is "
        "set to a comma separated list of port names ('foo:bar_1,foo:bar_2') then the input ports will be "
        "connected "
        "in that order. No inputs will be connected if the port option is not set",
        "If set, then the plugin's MIDI input port will be connected to this JACK MIDI output port",
        "If set, then the plugin's MIDI output port will be connected to this JACK MIDI input port",
        "This option is only used with the JACK backend.",
        "The editor's DPI scaling factor",
        "This option is ignored on macOS.",
        "The transport's tempo",
        "The time signature's numerator",
        "The time signature's denominator",
        "- auto:  Automatically pick the backend depending on what's available",
        "- jack:  Use JACK for audio and MIDI",
        "- alsa:  Use ALSA for audio and MIDI",
        "- dummy: Does not playback or receive any audio or MIDI",
        "[default: 1.0]",
        "[default: 48000]",
        "Configuration for a standalone plugin that would normally be provided by the DAW",
    };
    for (const std::string& text : expected) EXPECT_TRUE(contains(o.out, text)) << text;
    // Each paragraph follows its own option's help after a blank line.
    EXPECT_TRUE(
        contains(o.out, "The editor's DPI scaling factor\n\n          This option is ignored on macOS.\n"));
    EXPECT_TRUE(
        contains(o.out, "connected to this JACK MIDI input port\n\n          This option is only used"));
}

TEST(CommandLineParse, DefaultsWithoutArguments) {
    const Outcome o = parse({});
    ASSERT_TRUE(o.result.options.has_value()) << o.err;
    const CommandLine& c = *o.result.options;
    EXPECT_EQ(c.backend, "auto");
    EXPECT_FALSE(c.audio_layout.has_value());
    EXPECT_EQ(c.sample_rate, 48000.0);
    EXPECT_EQ(c.period_size, 512u);
    EXPECT_FALSE(c.input_device || c.output_device || c.midi_input || c.midi_output ||
                 c.connect_jack_inputs || c.connect_jack_midi_input || c.connect_jack_midi_output);
    EXPECT_EQ(c.dpi_scale, 1.0);
    EXPECT_EQ(c.tempo, 120.0);
    EXPECT_EQ(c.timesig_num, 4u);
    EXPECT_EQ(c.timesig_denom, 4u);
}

TEST(CommandLineParse, LongAndShortFormsReachTheirFields) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const CommandLine&)> check;
    };
    const std::vector<Case> cases = {
        {{"-b", "jack"}, [](const CommandLine& c) { return c.backend == "jack"; }},
        {{"--backend", "alsa"}, [](const CommandLine& c) { return c.backend == "alsa"; }},
        {{"--backend=dummy"}, [](const CommandLine& c) { return c.backend == "dummy"; }},
        {{"-l", "+2"}, [](const CommandLine& c) { return c.audio_layout == "+2"; }},
        {{"--audio-layout", ""}, [](const CommandLine& c) { return c.audio_layout == ""; }},
        {{"-r", "44100.5"}, [](const CommandLine& c) { return c.sample_rate == 44100.5; }},
        {{"--sample-rate", "96000"}, [](const CommandLine& c) { return c.sample_rate == 96000.0; }},
        {{"-r", "1"}, [](const CommandLine& c) { return c.sample_rate == 1.0; }},
        {{"-r", "768000"}, [](const CommandLine& c) { return c.sample_rate == 768000.0; }},
        {{"-p", "64"}, [](const CommandLine& c) { return c.period_size == 64u; }},
        {{"--period-size", "1"}, [](const CommandLine& c) { return c.period_size == 1u; }},
        {{"--input-device", "hw:1"}, [](const CommandLine& c) { return c.input_device == "hw:1"; }},
        {{"--output-device", ""}, [](const CommandLine& c) { return c.output_device == ""; }},
        {{"--midi-input", "a"}, [](const CommandLine& c) { return c.midi_input == "a"; }},
        {{"--midi-output", "b"}, [](const CommandLine& c) { return c.midi_output == "b"; }},
        {{"--connect-jack-inputs", "x:1,x:2"},
         [](const CommandLine& c) { return c.connect_jack_inputs == "x:1,x:2"; }},
        {{"--connect-jack-midi-input", "m:o"},
         [](const CommandLine& c) { return c.connect_jack_midi_input == "m:o"; }},
        {{"--connect-jack-midi-output", "m:i"},
         [](const CommandLine& c) { return c.connect_jack_midi_output == "m:i"; }},
        {{"--dpi-scale", "2"}, [](const CommandLine& c) { return c.dpi_scale == 2.0; }},
        {{"--dpi-scale", "8"}, [](const CommandLine& c) { return c.dpi_scale == 8.0; }},
        {{"--tempo", "92.5"}, [](const CommandLine& c) { return c.tempo == 92.5; }},
        {{"--timesig-num", "7", "--timesig-denom", "8"},
         [](const CommandLine& c) { return c.timesig_num == 7u && c.timesig_denom == 8u; }},
    };
    for (const Case& k : cases) {
        const Outcome o = parse(k.args);
        ASSERT_TRUE(o.result.options.has_value()) << k.args[0] << ": " << o.err;
        EXPECT_TRUE(k.check(*o.result.options)) << k.args[0];
    }
}

TEST(CommandLineParse, BadValuesEndWithOneErrorLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--backend", "wasapi"},
        {"-b", "JACK"},
        {"--backend", ""},
        {"--dpi-scale", "0"},
        {"--dpi-scale", "-1"},
        {"--dpi-scale", "nan"},
        {"--dpi-scale", "inf"},
        {"--dpi-scale", "8.01"},
        {"--dpi-scale", "big"},
        {"-r", "0"},
        {"-r", "0.5"},
        {"-r", "-48000"},
        {"-r", "nan"},
        {"-r", "inf"},
        {"-r", "1e9"},
        {"-r", "fast"},
        {"-p", "0"},
        {"-p", "-5"},
        {"-p", "2.5"},
        {"-p", "70000"},
        {"--tempo", "quick"},
        {"--timesig-num", "x"},
        {"--no-such-option"},
        {"stray"},
        {"--backend"},
    };
    for (const auto& args : cases) {
        const Outcome o = parse(args);
        EXPECT_FALSE(o.result.options.has_value()) << args[0];
        EXPECT_EQ(o.result.exit_code, 2) << args[0];
        EXPECT_TRUE(o.out.empty()) << args[0];
        ASSERT_FALSE(o.err.empty()) << args[0];
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
}

TEST(AudioLayoutChoice, WholeNumbersOneAndTwoSelectAndEverythingElseFails) {
    EXPECT_EQ(choose_audio_layout(std::nullopt)->name, "Stereo");
    const std::vector<std::pair<std::string, std::string>> good = {
        {"1", "Stereo"}, {"+1", "Stereo"}, {"2", "Mono"}, {"+2", "Mono"}};
    for (const auto& [value, name] : good) {
        const auto layout = choose_audio_layout(value);
        ASSERT_TRUE(layout.has_value()) << value;
        EXPECT_EQ(layout->name, name) << value;
    }
    EXPECT_EQ(choose_audio_layout("2")->inputs, 1u);
    EXPECT_EQ(choose_audio_layout("1")->outputs, 2u);
    for (const std::string bad : {"", "0", "3", "-1", "stereo", "1.0", " 1", "++1", "4294967297"}) {
        EXPECT_FALSE(choose_audio_layout(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(AudioLayoutChoice, ListingNamesBothLayoutsWithChannelWords) {
    const std::vector<std::string> expected = {
        "The available audio layouts are:", "1: Stereo (2 input channels, 2 output channels)",
        "2: Mono (1 input channel, 1 output channel)"};
    EXPECT_EQ(audio_layout_listing(), expected);
}

}  // namespace
}  // namespace orvella
