#pragma once
// Thread rules of the host-facing calls, checked in debug builds through the host's thread-check
// extension when it offers one. A release build relies on the host; wrong-state calls are refused
// at run time in every build.

#include <clap/ext/thread-check.h>
#include <clap/host.h>

#include <cassert>

namespace orvella {

class ThreadRules {
  public:
    ThreadRules() = default;
    // [main-thread] Asks the host once, in the plug-in's init.
    void bind(const clap_host_t* host) {
        host_ = host;
        if (host != nullptr && host->get_extension != nullptr)
            check_ = static_cast<const clap_host_thread_check_t*>(
                host->get_extension(host, CLAP_EXT_THREAD_CHECK));
    }

    // Unknown (no thread-check) counts as allowed.
    bool on_main_thread() const {
        return check_ == nullptr || check_->is_main_thread == nullptr || check_->is_main_thread(host_);
    }
    bool on_audio_thread() const {
        return check_ == nullptr || check_->is_audio_thread == nullptr || check_->is_audio_thread(host_);
    }

  private:
    const clap_host_t* host_ = nullptr;
    const clap_host_thread_check_t* check_ = nullptr;
};

}  // namespace orvella

#define ORVELLA_ASSERT_MAIN_THREAD(rules) assert((rules).on_main_thread() && "main-thread call")
#define ORVELLA_ASSERT_AUDIO_THREAD(rules) assert((rules).on_audio_thread() && "audio-thread call")
