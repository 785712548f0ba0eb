#pragma once
// Saved states in and out of a plug-in that hosts drive from two threads. While the plug-in is
// active its audio side alone writes parameters, so a state loaded on the main thread is read and
// checked there and handed over whole; the audio side applies it at the start of its next block (or
// flush) and restarts the engine from it. Until then, whatever the main thread reads or saves
// already shows the loaded values. While inactive, a load applies at once.
//
// Everything works by parameter index; each format translates its own IDs and streams.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/latest_mailbox.h"
#include "plugin/eq_plugin.h"
#include "plugin/state_document.h"

namespace orvella {

class StateHandOff {
  public:
    explicit StateHandOff(EqPlugin& plugin) : plugin_(plugin) {}
    StateHandOff(const StateHandOff&) = delete;
    StateHandOff& operator=(const StateHandOff&) = delete;

    // [main-thread] The saved-state document of the values hosts see. Allocates.
    std::string save() const;
    // [main-thread] Reads and checks `document` before any parameter changes, so a refused one
    // (false) changes nothing. `active`: whether the audio side runs, and so whether the values are
    // handed over or applied here. Allocates.
    bool load(std::string_view document, bool active);
    // [main-thread] The unmodulated plain value hosts read back for parameter `index`: a loaded
    // value the audio side has not applied yet answers for the parameter it names.
    float read_back_plain(std::size_t index) const;

    // [audio-thread & active] Applies a load handed over, if one waits, and restarts the engine
    // from it at `sample_rate` (no glide). No allocation.
    void apply_pending(float sample_rate);
    // [main-thread & !active] The audio side has stopped: a load it never reached applies here,
    // and the next activation starts from it.
    void settle();

  private:
    // A loaded state on its way to the audio side, with the number of the load that made it.
    struct PendingRestore {
        RestoredValues values;
        std::uint64_t load = 0;
    };

    // The values still on their way to the audio side, or null when it has applied them all.
    // [main-thread]
    const RestoredValues* in_flight() const;

    EqPlugin& plugin_;
    // Loads made while active travel main -> audio through the mailbox. The main thread numbers
    // them and keeps what it has handed over and not yet seen applied (answering host reads from
    // it); the audio side reports the number of the last load it applied.
    LatestMailbox<PendingRestore> restores_;
    std::uint64_t loads_handed_over_ = 0;  // main thread
    RestoredValues restore_view_;          // main thread
    std::atomic<std::uint64_t> loads_applied_{0};
};

}  // namespace orvella
