#pragma once
// How an editor changes parameters: a gesture is begin, any number of normalised values, end.
// [editor thread] All three are called only on the editor's own thread.

#include <cstdint>

namespace orvella {

class GuiContext {
  public:
    virtual ~GuiContext() = default;
    virtual void begin_set_parameter(std::uint32_t param_index) = 0;
    virtual void set_parameter_normalised(std::uint32_t param_index, float normalised) = 0;
    virtual void end_set_parameter(std::uint32_t param_index) = 0;
};

}  // namespace orvella
