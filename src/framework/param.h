#pragma once
// Parameter kinds: each parameter object owns its range, its mapping between plain and normalised
// values, its text forms and its current value.
//
// Threads: values are atomic cells. Readers (audio side, editor, host) may read at any time with
// relaxed loads. One thread at a time writes a parameter: the base and current values are two
// cells, and two writers at once could leave them naming different values. The hosts keep to it:
// the CLAP wrapper writes on the audio thread while the instance is active (host events, editor
// gestures, a state load handed over by the main thread) and on the main thread only while it is
// not; the standalone writes on its audio thread alone.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvella {

enum class ParamKind { Float, Int, Bool };

// A typed plain value, as saved states carry it.
using ParamValue = std::variant<float, std::int32_t, bool>;

class Param {
  public:
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    std::string_view id() const { return id_; }
    std::string_view name() const { return name_; }
    std::string_view unit() const { return unit_; }
    ParamKind kind() const { return kind_; }
    bool is_bypass() const { return is_bypass_; }
    // Number of steps hosts see: 0 for continuous parameters.
    virtual std::int32_t step_count() const = 0;

    // Pure mappings. Plain values of every kind travel as floats here (whole numbers for integers,
    // 0 or 1 for switches). Both directions clamp into range.
    virtual float to_normalised(float plain) const = 0;
    virtual float to_plain(float normalised) const = 0;
    // Nearest valid plain value: clamped into range and, for stepped kinds, snapped to a step.
    virtual float snap_plain(float plain) const = 0;
    // The normalised value that maps back to exactly `plain`. The two mappings do not invert each
    // other exactly (900 Hz on a skewed range may normalise to a value that reads back as
    // 900.00006), so the floats next to the plain value's own normalisation are searched for one
    // that reads back exact; when none does, the normalisation itself.
    float exact_normalised(float plain) const;
    // The plain value a setting of `plain` ends at when it travels as a normalised value, as every
    // host value and typed entry does: `plain` itself whenever some normalised value reaches it,
    // else the value its own normalisation reads back as (80 Hz on Low Cut gives 79.99999).
    float reachable_plain(float plain) const { return to_plain(exact_normalised(snap_plain(plain))); }
    float default_plain() const { return default_plain_; }
    float default_normalised() const { return to_normalised(default_plain_); }

    // Text of a normalised value, with or without the unit suffix.
    virtual std::string normalised_to_text(float normalised, bool with_unit) const = 0;
    // Typed entry, the one rule every host and tool applies: the plain value a text names (clamped
    // into range and snapped), or nothing when the text is rejected. Blanks around the text are
    // ignored, a float's unit may end it, and every text the parameter shows is accepted back.
    virtual std::optional<float> text_to_plain(std::string_view text) const = 0;
    // The same as the normalised value a host sends for it (exact_normalised), so typed entry in a
    // tool, in a host's text field and a restored state all end at the same plain value.
    std::optional<float> text_to_normalised(std::string_view text) const;

    // Current value with any host modulation applied: what the audio side and value texts use.
    float plain() const { return plain_.load(std::memory_order_relaxed); }
    float normalised() const { return to_normalised(plain()); }
    // Value without modulation: what saved states and the panel's knob positions use.
    float unmodulated_plain() const { return base_plain_.load(std::memory_order_relaxed); }
    float unmodulated_normalised() const { return to_normalised(unmodulated_plain()); }
    float modulation() const { return modulation_.load(std::memory_order_relaxed); }
    std::string value_text(bool with_unit) const { return normalised_to_text(normalised(), with_unit); }

    // Each setter refuses a non-finite input and then leaves the parameter as it was.
    // The plain value is stored and the normalised value always derived from it, so a state saved
    // as plain values reproduces the same normalised values exactly.
    bool set_normalised(float normalised);
    bool set_plain(float plain);
    // Modulation offset in normalised units, added to the unmodulated normalised value.
    bool set_modulation(float offset);

    // Typed plain value for saved states (unmodulated).
    ParamValue value() const { return typed(unmodulated_plain()); }
    // A plain value in the typed form saved states carry it in.
    virtual ParamValue typed(float plain) const = 0;
    // The plain value a saved state's entry restores: nothing for a value of another kind or a
    // non-finite one; else clamped into range and, for floats, the value the same setting takes
    // when a host sets it (reachable_plain), so that a restored state sounds like the live one.
    virtual std::optional<float> restored_plain(const ParamValue& value) const = 0;

    // How many times the unmodulated value has been written (any setter but set_modulation), the
    // same value written again included. Lets a reader notice a change it did not see, even one
    // undone before it looked. Wraps around.
    std::uint32_t write_count() const { return writes_.load(std::memory_order_relaxed); }

  protected:
    Param(std::string_view id, std::string_view name, std::string_view unit, ParamKind kind,
          float default_plain, bool is_bypass = false);
    // Called by the constructors of concrete kinds, whose mappings are not ready in the base's.
    void init_value();

  private:
    void publish(float base);
    void count_write();

    std::string_view id_;
    std::string_view name_;
    std::string_view unit_;
    ParamKind kind_;
    float default_plain_;
    bool is_bypass_;
    std::atomic<float> base_plain_{0.0f};
    std::atomic<float> modulation_{0.0f};
    std::atomic<float> plain_{0.0f};
    std::atomic<std::uint32_t> writes_{0};
};

struct FloatRange {
    float min;
    float max;
    float skew = 1.0f;  // 1 is linear; below 1 gives the lower part of the range more travel
};

class FloatParam final : public Param {
  public:
    FloatParam(std::string_view id, std::string_view name, float default_plain, FloatRange range,
               std::string_view unit = {});

    float get() const { return plain(); }
    const FloatRange& range() const { return range_; }

    std::int32_t step_count() const override { return 0; }
    float to_normalised(float plain) const override;
    float to_plain(float normalised) const override;
    float snap_plain(float plain) const override;
    std::string normalised_to_text(float normalised, bool with_unit) const override;
    std::optional<float> text_to_plain(std::string_view text) const override;
    ParamValue typed(float plain) const override { return plain; }
    std::optional<float> restored_plain(const ParamValue& value) const override;

  private:
    FloatRange range_;
};

// Value-to-text formatter of an integer parameter; a plain function so that it costs nothing to hold.
using IntFormatter = std::string (*)(std::int32_t value);

class IntParam final : public Param {
  public:
    IntParam(std::string_view id, std::string_view name, std::int32_t default_plain, std::int32_t min,
             std::int32_t max, IntFormatter formatter = nullptr);

    std::int32_t get() const { return static_cast<std::int32_t>(plain()); }
    std::int32_t min() const { return min_; }
    std::int32_t max() const { return max_; }

    std::int32_t step_count() const override { return max_ - min_; }
    float to_normalised(float plain) const override;
    float to_plain(float normalised) const override;
    float snap_plain(float plain) const override;
    std::string normalised_to_text(float normalised, bool with_unit) const override;
    std::optional<float> text_to_plain(std::string_view text) const override;
    ParamValue typed(float plain) const override { return static_cast<std::int32_t>(plain); }
    std::optional<float> restored_plain(const ParamValue& value) const override;

  private:
    std::int32_t min_;
    std::int32_t max_;
    IntFormatter formatter_;
};

class BoolParam final : public Param {
  public:
    BoolParam(std::string_view id, std::string_view name, bool default_plain, bool is_bypass = false);

    bool get() const { return plain() > 0.5f; }

    std::int32_t step_count() const override { return 1; }
    float to_normalised(float plain) const override { return plain > 0.5f ? 1.0f : 0.0f; }
    float to_plain(float normalised) const override { return normalised > 0.5f ? 1.0f : 0.0f; }
    float snap_plain(float plain) const override { return plain > 0.5f ? 1.0f : 0.0f; }
    std::string normalised_to_text(float normalised, bool with_unit) const override;
    std::optional<float> text_to_plain(std::string_view text) const override;
    ParamValue typed(float plain) const override { return plain > 0.5f; }
    std::optional<float> restored_plain(const ParamValue& value) const override;
};

}  // namespace orvella
