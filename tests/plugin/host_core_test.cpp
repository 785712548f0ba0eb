// The host core every format's wrapper stands on, driven directly: a host block cut at its timed
// changes, the editor's gesture drain, and the saved-state hand-off to the audio side.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/gesture_drain.h"
#include "plugin/host_block.h"
#include "plugin/state_handoff.h"
#include "plugin/timed_changes.h"

namespace orvella {
namespace {

// Stands in for a bad value from a host or editor. The tests below expect it to leave a parameter
// as it was.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Feeds process_with_changes from a fixed list in the order given, without sorting. An empty
// optional is an entry the host offers but that yields no change: count() still includes it and
// at() returns it as it is.
class ChangeList final : public TimedChanges {
  public:
    explicit ChangeList(std::vector<std::optional<TimedChange>> changes) : changes_(std::move(changes)) {}
    std::uint32_t count() const override { return static_cast<std::uint32_t>(changes_.size()); }
    // No bounds check, so the caller must keep index below count().
    std::optional<TimedChange> at(std::uint32_t index) const override { return changes_[index]; }

  private:
    std::vector<std::optional<TimedChange>> changes_;
};

// A sine of peak 0.5 whose phase grows by step radians a frame, starting from zero at frame 0.
std::vector<float> signal(std::uint32_t frames, float step) {
    std::vector<float> out(frames);
    for (std::uint32_t i = 0; i < frames; ++i) out[i] = 0.5f * std::sin(step * static_cast<float>(i));
    return out;
}

// Looks the id up in a throwaway EqParams. The tests then use that index on other instances, so an
// id must have the same position in each of them.
std::uint32_t index_of(const char* id) {
    return static_cast<std::uint32_t>(EqParams().index_of(id));
}

ParamChange plain(const char* id, float value) {
    return {ParamChange::Kind::Plain, index_of(id), value};
}

// Runs each block twice: once through process_with_changes, once by hand on a second plugin that
// is processed piece by piece with the changes applied between the pieces. Samples, peak and final
// parameters must all agree.
TEST(TimedChanges, EachChangeTakesEffectAtItsFrame) {
    constexpr std::uint32_t FRAMES = 512;
    const ParamChange tilt = plain("tilt", 6.0f), slope = plain("high_slope", 3.0f);
    const ParamChange cut = {ParamChange::Kind::Normalised, index_of("high_cut"), 0.3f};
    const ParamChange split_only{};
    // The pieces the block must run as: where each ends, and the changes in force from its start;
    // then the changes that come after the last frame.
    struct Piece {
        // Exclusive, and counted from the start of the block, not of the piece: ends of 100 and
        // 512 mean pieces of 100 and 412 frames.
        std::uint32_t end;
        std::vector<ParamChange> before;
    };
    struct Case {
        const char* name;
        std::uint32_t frames;
        std::vector<std::optional<TimedChange>> changes;
        std::vector<Piece> pieces;
        std::vector<ParamChange> after = {};
    };
    // In the out-of-order case the change for frame 100 is listed after the one for frame 300. The
    // block has already run to 300 by then, so both take effect there and the second piece is 212
    // frames long.
    const Case cases[] = {
        {"in order, two at one frame",
         FRAMES,
         {TimedChange{0, tilt}, TimedChange{100, slope}, TimedChange{100, cut}},
         {{100, {tilt}}, {FRAMES, {slope, cut}}}},
        {"out of order: where the block is",
         FRAMES,
         {TimedChange{300, tilt}, TimedChange{100, cut}},
         {{300, {}}, {FRAMES, {tilt, cut}}}},
        {"past the end: after the last frame",
         FRAMES,
         {TimedChange{200, tilt}, TimedChange{900, slope}},
         {{200, {}}, {FRAMES, {tilt}}},
         {slope}},
        {"a change of nothing still cuts",
         FRAMES,
         {TimedChange{100, tilt}, TimedChange{250, split_only}},
         {{100, {}}, {250, {tilt}}, {FRAMES, {}}}},
        {"no change at all neither cuts nor applies",
         FRAMES,
         {std::nullopt, TimedChange{50, cut}},
         {{50, {}}, {FRAMES, {cut}}}},
        {"an empty block still takes its changes", 0, {TimedChange{0, tilt}}, {{0, {tilt}}}},
    };
    const std::vector<float> input = signal(FRAMES, 0.07f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair of plugins for each case, so that no parameter or processing history carries
        // over from the one before.
        EqPlugin plugin;
        start_at_rate(plugin, 48000.0f);
        std::vector<float> out(FRAMES, 0.0f);
        HostBuffers buffers;
        buffers.channels = 1;
        buffers.in[0] = input.data();
        buffers.out[0] = out.data();
        buffers.has_input = true;
        process_with_changes(plugin, buffers, c.frames, ChangeList(c.changes));

        EqPlugin reference;
        start_at_rate(reference, 48000.0f);
        // The reference works in place: it starts as a copy of the input, and each piece
        // overwrites its own range from begin onwards.
        std::vector<float> expected = input;
        std::uint32_t begin = 0;
        for (const Piece& piece : c.pieces) {
            for (const ParamChange& change : piece.before) apply_change(*reference.params(), change);
            std::array<float*, 1> channel{expected.data() + begin};
            reference.process(channel, piece.end - begin);
            begin = piece.end;
        }
        // Applied once all frames are done, so these cannot alter the samples or the peak, only
        // the parameter values compared at the end.
        for (const ParamChange& change : c.after) apply_change(*reference.params(), change);
        // With no frames, out keeps the zeros it was created with, while expected still holds the
        // untouched input and has to be cleared to match.
        if (c.frames == 0) expected.assign(FRAMES, 0.0f);
        // Exact equality with no tolerance, so a cut even one frame off shows up as soon as it
        // alters a sample.
        EXPECT_EQ(out, expected);
        // The peak is the last piece's: where the block was cut shows there too.
        EXPECT_EQ(plugin.peak()->load(), reference.peak()->load());
        for (std::size_t i = 0; i < EqParams::COUNT; ++i)
            EXPECT_EQ(plugin.params()->at(i).plain(), reference.params()->at(i).plain()) << i;
    }
}

TEST(TimedChanges, ChangesKeepToTheParameterRules) {
    EqParams params;
    const std::uint32_t volume = index_of("volume"), slope = index_of("low_slope");
    apply_change(params, {ParamChange::Kind::Plain, volume, -3.0f});
    apply_change(params, {ParamChange::Kind::Normalised, volume, NAN_F});     // refused
    apply_change(params, {ParamChange::Kind::Plain, EqParams::COUNT, 1.0f});  // no such parameter
    apply_change(params, {ParamChange::Kind::None, volume, 9.0f});
    EXPECT_EQ(params.volume.plain(), -3.0f);
    // The 1.0 is not a step in plain units, which would give -2 from -3. The modulated value lands
    // on 12 while the base value stays at -3.
    apply_change(params, {ParamChange::Kind::Modulation, volume, 1.0f});
    EXPECT_EQ(params.volume.plain(), 12.0f);
    EXPECT_EQ(params.volume.unmodulated_plain(), -3.0f);
    apply_change(params, {ParamChange::Kind::Plain, slope, 2.6f});  // snapped to a step
    EXPECT_EQ(params.low_slope.get(), 3);
}

// Writes each call down as text, so that one comparison covers order, index and value. The value
// text is read from the parameter during the call, so it shows the new value only if that was
// applied before it was reported.
struct RecordingReport final : GestureReport {
    std::vector<std::string> seen;
    void begin(std::uint32_t index) override { seen.push_back("begin " + std::to_string(index)); }
    void value(std::uint32_t index, const Param& param) override {
        seen.push_back("value " + std::to_string(index) + " " + param.value_text(true));
    }
    void end(std::uint32_t index) override { seen.push_back("end " + std::to_string(index)); }
};

// The second round passes a null report: the values must still reach the parameters and the queue
// must still be emptied.
TEST(GestureDrain, AppliesTheValuesAndReportsEveryGestureInOrder) {
    const std::uint32_t tilt = index_of("tilt");
    for (const bool reporting : {true, false}) {
        SCOPED_TRACE(reporting);
        GestureQueue queue;
        EqParams params;
        for (const GestureEvent& event :
             {GestureEvent{tilt, GestureKind::Begin, 0.0f}, GestureEvent{tilt, GestureKind::Value, 0.25f},
              GestureEvent{tilt, GestureKind::Value, NAN_F},            // refused, unreported
              GestureEvent{EqParams::COUNT, GestureKind::Value, 1.0f},  // dropped
              GestureEvent{tilt, GestureKind::End, 0.0f}})
            ASSERT_TRUE(queue.try_push(event));
        RecordingReport report;
        drain_gestures(queue, params, reporting ? &report : nullptr);
        EXPECT_EQ(params.tilt.plain(), -6.0f);
        EXPECT_FALSE(queue.try_pop().has_value());
        // The zeros are tilt's index written out, so these strings have to change if tilt stops
        // being the first parameter. The refused and dropped events leave no line between begin
        // and end.
        const std::vector<std::string> expected = {"begin 0", "value 0 -6 dB", "end 0"};
        EXPECT_EQ(report.seen, reporting ? expected : std::vector<std::string>{});
    }
}

// Two loads the audio side has not reached yet: hosts read and save both at once, the later one
// winning where both name a parameter, and the audio side applies the two together.
TEST(StateHandOff, LoadsWhileActiveAnswerAtOnceAndApplyWholeOnTheAudioSide) {
    EqPlugin plugin;
    StateHandOff state(plugin);
    EqParams& params = *plugin.params();
    const std::size_t tilt = params.index_of("tilt"), volume = params.index_of("volume");
    // The last argument says whether the audio side is active. While it is, a load is only kept
    // pending, and the second one replaces tilt but leaves the first one's volume in place.
    ASSERT_TRUE(state.load(R"({"params":{"tilt":6.0,"volume":-3.0}})", true));
    ASSERT_TRUE(state.load(R"({"params":{"tilt":-2.0}})", true));
    // Here params is an array, not an object. The load is refused, and the checks below show that
    // the two pending loads survive it.
    EXPECT_FALSE(state.load(R"({"params":[]})", true));
    EXPECT_EQ(params.tilt.plain(), 0.0f);  // the audio side alone writes while active
    // Answered from the pending loads, since the parameter itself still reads 0 at this point.
    EXPECT_EQ(state.read_back_plain(tilt), -2.0f);
    EXPECT_EQ(state.read_back_plain(volume), -3.0f);
    const std::string saved = state.save();
    EXPECT_NE(saved.find(R"("tilt":-2.0)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("volume":-3.0)"), std::string::npos) << saved;

    // Takes the place of the audio side's turn: it applies both loads and sets the sample rate
    // passed in.
    state.apply_pending(44100.0f);
    EXPECT_EQ(params.tilt.plain(), -2.0f);
    EXPECT_EQ(params.volume.plain(), -3.0f);
    EXPECT_EQ(plugin.sample_rate()->load(), 44100.0f);
    // The same text before and after applying, so a host that saves at either moment stores the
    // same state.
    EXPECT_EQ(state.save(), saved);

    // A load the audio side never reached applies when it has stopped; inactive, a load applies at once.
    ASSERT_TRUE(state.load(R"({"params":{"volume":4.0}})", true));
    state.settle();
    EXPECT_EQ(params.volume.plain(), 4.0f);
    ASSERT_TRUE(state.load(R"({"params":{"volume":-1.0}})", false));
    EXPECT_EQ(params.volume.plain(), -1.0f);
    // Also shows that the settled 4.0 is no longer pending, or it would hide the newer value here.
    EXPECT_EQ(state.read_back_plain(volume), -1.0f);
}

}  // namespace
}  // namespace orvella
