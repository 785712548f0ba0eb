#pragma once
// The standalone program's command line: its options, their help texts and the parser around them.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

inline constexpr std::string_view PROGRAM_NAME = "ORVELLA";
inline constexpr std::string_view PROGRAM_AUTHOR = "MARROWEN";
inline constexpr std::string_view PROGRAM_DESCRIPTION =
    "Configuration for a standalone plugin that would normally be provided by the DAW";

struct CommandLine {
    std::string backend = "auto";
    std::optional<std::string> audio_layout;
    double sample_rate = 48000.0;
    std::uint32_t period_size = 512;
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    std::optional<std::string> midi_input;
    std::optional<std::string> midi_output;
    std::optional<std::string> connect_jack_inputs;
    std::optional<std::string> connect_jack_midi_input;
    std::optional<std::string> connect_jack_midi_output;
    double dpi_scale = 1.0;
    double tempo = 120.0;
    std::uint32_t timesig_num = 4;
    std::uint32_t timesig_denom = 4;
};

// What the help shows for one option. `default_text` and `long_help` are empty when there is none.
struct OptionText {
    std::string_view long_name;
    char short_name;  // 0: none
    std::string_view value_name;
    std::string_view default_text;
    std::string_view help;
    std::string_view long_help;  // the paragraph only the long help (--help) adds
};

inline constexpr std::string_view JACK_ONLY = "This option is only used with the JACK backend.";
inline constexpr std::string_view IGNORED_BY_JACK = "This setting is ignored when using the JACK backend.";

inline constexpr std::array<OptionText, 15> OPTION_TEXTS = {{
    {"backend", 'b', "BACKEND", "auto", "The audio and MIDI backend to use",
     "The 'auto' option will try all backends in order, and falls back to the dummy backend with no audio "
     "input or "
     "output if the other backends are not available."},
    {"audio-layout", 'l', "AUDIO_LAYOUT", "", "The audio layout to use. Defaults to the first layout",
     "Specifying an empty argument or other invalid value will list all available audio layouts."},
    {"sample-rate", 'r', "SAMPLE_RATE", "48000", "The audio backend's sample rate", IGNORED_BY_JACK},
    {"period-size", 'p', "PERIOD_SIZE", "512", "The audio backend's period size", IGNORED_BY_JACK},
    {"input-device", 0, "INPUT_DEVICE", "",
     "The input device for the ALSA, CoreAudio, and WASAPI backends. No input will be connected if this is "
     "not "
     "specified",
     "Specifying an empty string or other invalid value will list all available input devices."},
    {"output-device", 0, "OUTPUT_DEVICE", "",
     "The output device for the ALSA, CoreAudio, and WASAPI backends",
     "Specifying an empty string or other invalid value will list all available output devices."},
    {"midi-input", 0, "MIDI_INPUT", "", "The input MIDI device for the ALSA, CoreAudio, and WASAPI backends",
     "Specifying an empty string or other invalid value will list all available MIDI inputs."},
    {"midi-output", 0, "MIDI_OUTPUT", "",
     "The output output device for the ALSA, CoreAudio, and WASAPI backends",
     "Specifying an empty string or other invalid value will list all available MIDI output."},
    {"connect-jack-inputs", 0, "CONNECT_JACK_INPUTS", "",
     "If set to a port name ('foo:bar_1'), then all all inputs will be connected to that port. If the option "
     "is set "
     "to a comma separated list of port names ('foo:bar_1,foo:bar_2') then the input ports will be connected "
     "in that "
     "order. No inputs will be connected if the port option is not set",
     JACK_ONLY},
    {"connect-jack-midi-input", 0, "CONNECT_JACK_MIDI_INPUT", "",
     "If set, then the plugin's MIDI input port will be connected to this JACK MIDI output port", JACK_ONLY},
    {"connect-jack-midi-output", 0, "CONNECT_JACK_MIDI_OUTPUT", "",
     "If set, then the plugin's MIDI output port will be connected to this JACK MIDI input port", JACK_ONLY},
    {"dpi-scale", 0, "DPI_SCALE", "1.0", "The editor's DPI scaling factor",
     "This option is ignored on macOS."},
    {"tempo", 0, "TEMPO", "120", "The transport's tempo", ""},
    {"timesig-num", 0, "TIMESIG_NUM", "4", "The time signature's numerator", ""},
    {"timesig-denom", 0, "TIMESIG_DENOM", "4", "The time signature's denominator", ""},
}};

struct BackendText {
    std::string_view value;
    std::string_view help;
};

// The system's own audio API, which the build names: its --backend value and its name in texts
// ("alsa" and "ALSA" on Linux).
inline constexpr std::string_view SYSTEM_AUDIO_VALUE = ORVELLA_SYSTEM_AUDIO_VALUE;
inline constexpr std::string_view SYSTEM_AUDIO_NAME = ORVELLA_SYSTEM_AUDIO_NAME;

inline constexpr std::array<BackendText, 4> BACKEND_TEXTS = {{
    {"auto", "Automatically pick the backend depending on what's available"},
    {"jack", "Use JACK for audio and MIDI"},
    {SYSTEM_AUDIO_VALUE, "Use " ORVELLA_SYSTEM_AUDIO_NAME " for audio and MIDI"},
    {"dummy", "Does not playback or receive any audio or MIDI"},
}};

// Upper bound of --dpi-scale: beyond it the window would exceed any screen.
inline constexpr double MAX_DPI_SCALE = 8.0;
// A device or the dummy backend's clock needs a rate it can count periods in.
inline constexpr double MIN_SAMPLE_RATE = 1.0;
inline constexpr double MAX_SAMPLE_RATE = 768000.0;
inline constexpr std::uint32_t MAX_PERIOD_SIZE = 65536;

struct ParseResult {
    std::optional<CommandLine> options;  // empty when the program should end with `exit_code`
    int exit_code = 0;
};

// Parses `args` (args[0] is the program path). Help goes to `out`, a one-line error to `err`; after help the
// exit code is 0, after an error 2.
ParseResult parse_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace orvella
