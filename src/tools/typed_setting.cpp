/*
 * Splits one ID=TEXT argument, finds the parameter and lets it convert the text. Each step that
 * fails throws, so a returned setting holds a non-null parameter; applying the value is left to
 * the caller.
 */
#include "tools/typed_setting.h"

#include <string>

namespace orvella {
namespace {

std::string in_quotes(std::string_view s) {
    std::string quoted(1, '\'');
    quoted.append(s).push_back('\'');
    return quoted;
}

}  // namespace

TypedSetting parse_typed_setting(EqParams& params, std::string_view setting, std::string_view option) {
    // The first '=' splits, so "a=b=c" gives ID "a" and text "b=c".
    const auto equals = setting.find('=');
    if (equals == std::string_view::npos)
        throw BadSetting(std::string(option) + ": expected ID=TEXT, got " + in_quotes(setting));
    const std::string_view id = setting.substr(0, equals);
    const std::string_view text = setting.substr(equals + 1);
    Param* param = params.find(id);
    if (param == nullptr) throw BadSetting(std::string(option) + ": unknown parameter " + in_quotes(id));
    const auto normalised = param->text_to_normalised(text);
    if (!normalised)
        throw BadSetting(std::string(option) + ": " + in_quotes(text) + " is not a value of " +
                         std::string(id));
    return {param, *normalised};
}

}  // namespace orvella
