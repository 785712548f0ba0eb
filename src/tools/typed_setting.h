#pragma once
// "ID=TEXT" on a tool's command line: a parameter named by its ID, set by typed entry as a host's
// text field would set it.

#include <stdexcept>
#include <string_view>

#include "params/eq_params.h"

namespace orvella {

// A bad setting; the message is the one line a tool prints.
struct BadSetting : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TypedSetting {
    Param* param;
    float normalised;  // what the parameter's typed-entry rule makes of the text
};

// Reads `setting` against `params`; `option` ("--set") starts every message. Throws BadSetting for a
// missing '=', an unknown ID or a text the parameter refuses.
TypedSetting parse_typed_setting(EqParams& params, std::string_view setting, std::string_view option);

}  // namespace orvella
