/*
 * Builds the help as one string from OPTION_TEXTS and BACKEND_TEXTS, so an entry added to either
 * table shows up without a change here. help_text writes the program header and usage line,
 * append_option then adds the options in table order, and the two help flags close the list. The
 * short form puts the default and the backend values in brackets behind the help text; the long
 * form gives them paragraphs of their own.
 */
#include "standalone/help_text.h"

#include <algorithm>

#include "standalone/command_line.h"

namespace orvella {
namespace {

constexpr std::string_view INDENT = "          ";

std::string option_heading(const OptionText& option) {
    std::string line = "  ";
    if (option.short_name != 0) {
        line.append("-").push_back(option.short_name);
        line.append(", ");
    } else {
        // Four spaces stand in for a short name such as "-b, ", so the long names line up.
        line.append("    ");
    }
    line.append("--").append(option.long_name).append(" <").append(option.value_name).append(">");
    return line;
}

std::string backend_value_list() {
    std::string list;
    for (const BackendText& value : BACKEND_TEXTS) {
        if (!list.empty()) list.append(", ");
        list.append(value.value);
    }
    return list;
}

void append_option(std::string& text, const OptionText& option, bool long_help) {
    // Matched by name: renaming the option in OPTION_TEXTS alone would drop its values from the
    // help.
    const bool is_backend = option.long_name == "backend";
    text.append(option_heading(option)).append("\n");
    text.append(INDENT).append(option.help);
    if (!long_help) {
        if (!option.default_text.empty()) text.append(" [default: ").append(option.default_text).append("]");
        if (is_backend) text.append(" [possible values: ").append(backend_value_list()).append("]");
        text.append("\n");
        return;
    }
    text.append("\n");
    if (!option.long_help.empty()) text.append("\n").append(INDENT).append(option.long_help).append("\n");
    if (!option.default_text.empty()) {
        text.append("\n").append(INDENT).append("[default: ").append(option.default_text).append("]\n");
    }
    if (is_backend) {
        text.append("\n").append(INDENT).append("Possible values:\n");
        // The texts start one column after the longest value's colon.
        std::size_t width = 0;
        // The 2 counts the colon and one space. With "dummy" as the longest value the width is 5 +
        // 2 = 7, so "jack:" is padded with two spaces.
        for (const BackendText& value : BACKEND_TEXTS) width = std::max(width, value.value.size() + 2);
        for (const BackendText& value : BACKEND_TEXTS) {
            std::string label = std::string(value.value) + ":";
            label.resize(width, ' ');
            text.append(INDENT).append("- ").append(label).append(value.help).append("\n");
        }
    }
    text.append("\n");
}

}  // namespace

std::string help_text(bool long_help) {
    std::string text;
    text.append(PROGRAM_NAME).append("\n").append(PROGRAM_AUTHOR).append("\n").append(PROGRAM_DESCRIPTION);
    text.append("\n\nUsage: ").append(PROGRAM_NAME).append(" [OPTIONS]\n\nOptions:\n");
    for (const OptionText& option : OPTION_TEXTS) append_option(text, option, long_help);
    // The help flags have no entry in OPTION_TEXTS, so they are written out here.
    text.append("  -h\n").append(INDENT).append(SHORT_HELP_FLAG_TEXT).append("\n");
    if (long_help) text.append("\n");
    text.append("      --help\n").append(INDENT).append(LONG_HELP_FLAG_TEXT).append("\n");
    return text;
}

}  // namespace orvella
