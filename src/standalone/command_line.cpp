/*
 * Turns argv into a CommandLine, or into just an exit code when help was asked for or the input
 * was wrong. The names and help of the value options come from a shared text table, looked up by
 * long name. The parser writes some values straight into the result and others into local strings,
 * which are copied over after a successful parse only if their option was given. Range validators
 * see the raw text and answer with an error message, or an empty string to accept.
 */
#include "standalone/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "standalone/help_text.h"

namespace orvella {
namespace {

// Replaces the parser's generated help with the program's own text. The mode is All for --help,
// which is registered as the help-all flag, and not for -h, so only --help gets help_text(true).
class HelpFormatter final : public CLI::FormatterBase {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode mode) const override {
        return help_text(mode == CLI::AppFormatMode::All);
    }
};

const OptionText& text_of(std::string_view long_name) {
    for (const OptionText& option : OPTION_TEXTS) {
        if (option.long_name == long_name) return option;
    }
    // Every option is registered on each run before argv is parsed, so a name missing from the
    // table fails at once, whatever the user typed.
    throw std::logic_error("option without help text");
}

// Builds the parser's comma-separated name list: short name 'x' with long name "example" gives
// "-x,--example", and a short name of 0 gives "--example" alone.
std::string option_names(const OptionText& option) {
    std::string names;
    if (option.short_name != 0) names.append("-").append(1, option.short_name).append(",");
    return names.append("--").append(option.long_name);
}

// The parser keeps a reference to the target and writes to it during parse, so the target must
// stay in place until then. The returned option lets callers attach a check or ask later whether
// it was given.
template <typename T>
CLI::Option* add_option(CLI::App& app, std::string_view long_name, T& target) {
    const OptionText& option = text_of(long_name);
    return app.add_option(option_names(option), target, std::string(option.help))
        ->type_name(std::string(option.value_name));
}

// A decimal in [low, high], or in (low, high] when `low` itself is excluded, refusing NaN and infinities,
// which plain range checks let through.
CLI::Validator decimal_in(double low, bool low_included, double high) {
    const std::string description = "a finite number " + std::string(low_included ? "from " : "above ") +
                                    CLI::detail::to_string(low) + (low_included ? " to " : " and at most ") +
                                    CLI::detail::to_string(high);
    return CLI::Validator(
        [low, low_included, high, description](std::string& input) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(input, value)) return "Value " + input + " is not a number";
            const bool above_low = low_included ? value >= low : value > low;
            // Written as !(value <= high) so that NaN, which fails every comparison, is refused
            // here too.
            if (!std::isfinite(value) || !above_low || !(value <= high))
                return "Value " + input + " is not " + description;
            return {};
        },
        "", "decimal_in");
}

CLI::Validator whole_number_in(std::uint64_t min, std::uint64_t max) {
    const std::string description =
        "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, description](std::string& input) -> std::string {
            std::uint64_t value = 0;
            // The minus sign is refused before conversion because an unsigned conversion may wrap:
            // -18446744073709551615 could come out as 1 and pass the range check.
            if (input.empty() || input[0] == '-' || !CLI::detail::lexical_cast(input, value) || value < min ||
                value > max) {
                return "Value " + input + " is not " + description;
            }
            return {};
        },
        "", "whole_number_in");
}

}  // namespace

ParseResult parse_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    CLI::App app{std::string(PROGRAM_DESCRIPTION), std::string(PROGRAM_NAME)};
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_help_flag("-h", SHORT_HELP_FLAG_TEXT);
    app.set_help_all_flag("--help", LONG_HELP_FLAG_TEXT);
    // One line per error, without the parser's extra hint line.
    app.failure_message(
        [](const CLI::App*, const CLI::Error& e) { return std::string("error: ") + e.what() + "\n"; });

    std::vector<std::string> backend_values;
    for (const BackendText& value : BACKEND_TEXTS) backend_values.emplace_back(value.value);
    add_option(app, "backend", result.backend)->check(CLI::IsMember(backend_values));

    std::string audio_layout;
    CLI::Option* audio_layout_option = add_option(app, "audio-layout", audio_layout);
    add_option(app, "sample-rate", result.sample_rate)
        ->check(decimal_in(MIN_SAMPLE_RATE, true, MAX_SAMPLE_RATE));
    add_option(app, "period-size", result.period_size)->check(whole_number_in(1, MAX_PERIOD_SIZE));

    struct TextOption {
        std::string_view name;
        std::optional<std::string>* target;
        std::string value;
        CLI::Option* option = nullptr;
    };
    // Each target points into result and each value is bound to the parser, so neither this array
    // nor result may be moved or copied elsewhere before the loop after parsing has run.
    std::array<TextOption, 7> text_options = {{
        {"input-device", &result.input_device, {}},
        {"output-device", &result.output_device, {}},
        {"midi-input", &result.midi_input, {}},
        {"midi-output", &result.midi_output, {}},
        {"connect-jack-inputs", &result.connect_jack_inputs, {}},
        {"connect-jack-midi-input", &result.connect_jack_midi_input, {}},
        {"connect-jack-midi-output", &result.connect_jack_midi_output, {}},
    }};
    for (TextOption& text : text_options) text.option = add_option(app, text.name, text.value);

    add_option(app, "dpi-scale", result.dpi_scale)->check(decimal_in(0.0, false, MAX_DPI_SCALE));
    add_option(app, "tempo", result.tempo);
    add_option(app, "timesig-num", result.timesig_num);
    add_option(app, "timesig-denom", result.timesig_denom);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser reports help requests as exceptions too: exit prints the text and returns 0
        // for those, while its various error codes all become 2.
        const int code = app.exit(e, out, err);
        return {std::nullopt, code == 0 ? 0 : 2};
    }
    if (audio_layout_option->count() > 0) result.audio_layout = audio_layout;
    for (const TextOption& text : text_options) {
        // Asking for the count, not testing for an empty string, keeps an explicitly empty device
        // name distinct from an absent option, which leaves the optional unset.
        if (text.option->count() > 0) *text.target = text.value;
    }
    return {std::move(result), 0};
}

}  // namespace orvella
