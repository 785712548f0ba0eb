// The Windows DLL's sound against the Linux build's: each reference case's input through the DLL
// under this host, with value events at the frames where orvella-process applied its --change, in
// host blocks of the tool's --block size, compared with what the Linux orvella-process wrote. This
// program never holds the module loaded between cases.
// The two builds differ only in their C runtime's maths functions (mingw-w64's against glibc's),
// which may round the last bit differently.

#include "windows/linux_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "clap/clap_test_host.h"

namespace orvella::test {
namespace {

double host_value(const PluginHandle& plugin, const TextChange& change) {
    double value = 0.0;
    EXPECT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id(change.id), change.text, &value))
        << change.text;
    return value;
}

// The case's input through the DLL, interleaved. The DLL is loaded afresh for each case, as a host
// starting with it would load it, so that its instance is the first the module makes, as the tool's
// is: the Analog noise seeds follow the order in which a process creates engines.
std::vector<float> process_through_dll(const ProcessCase& c, const std::vector<float>& input) {
    ClapModule module(plugin_module_path());
    TestHost host;
    PluginHandle plugin(host, module);
    if (c.channels == 1) {
        const auto* configs = plugin.ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
        EXPECT_TRUE(configs->select(plugin.get(), 1));  // mono
    }
    InputEvents before;
    for (const TextChange& s : c.settings) before.add(value_event(fnv_id(s.id), host_value(plugin, s)));
    plugin.params().flush(plugin.get(), before.get(), nullptr);
    plugin.activate(c.rate, c.block);
    plugin.start();

    const auto channels = static_cast<std::size_t>(c.channels);
    std::vector<float> output(input.size());
    for (std::uint32_t start = 0; start < c.frames; start += c.block) {
        const std::uint32_t n = std::min(c.block, c.frames - start);
        AudioBlock block(c.channels, n);
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::size_t ch = 0; ch < channels; ++ch)
                block.in[ch][i] = input[(start + i) * channels + ch];
        InputEvents events;
        for (const TextChange& change : c.changes)
            if (change.frame >= start && change.frame < start + n)
                events.add(value_event(fnv_id(change.id), host_value(plugin, change), change.frame - start));
        const clap_process_t p = block.process(events.get());
        EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::size_t ch = 0; ch < channels; ++ch)
                output[(start + i) * channels + ch] = block.out[ch][i];
    }
    return output;
}

TEST(LinuxReference, DllOutputEqualsTheLinuxToolWithinTheMathsRuntimesRounding) {
    float largest_overall = 0.0f;
    for (const ProcessCase& c : PROCESS_CASES) {
        const auto input = read_wav(std::string(ORVELLA_LINUX_REFERENCE) + "/" + c.input_file()).samples;
        ASSERT_EQ(input, reference_input(c)) << c.name << ": the input this build wrote";
        const WavFile linux_file = read_wav(std::string(ORVELLA_LINUX_REFERENCE) + "/" + c.output_file());
        const std::vector<float>& linux_output = linux_file.samples;
        ASSERT_EQ(linux_file.channels, c.channels) << c.name;
        ASSERT_EQ(linux_file.rate, c.rate) << c.name;
        ASSERT_EQ(linux_output.size(), input.size()) << c.name;

        const auto windows_output = process_through_dll(c, input);
        float largest = 0.0f;
        std::size_t differing = 0, at = 0;
        for (std::size_t i = 0; i < windows_output.size(); ++i) {
            const float d = std::abs(windows_output[i] - linux_output[i]);
            ASSERT_TRUE(std::isfinite(windows_output[i])) << c.name << " sample " << i;
            if (d > 0.0f) ++differing;
            if (d > largest) {
                largest = d;
                at = i;
            }
        }
        std::cout << c.name << ": largest difference " << largest << " (sample " << at << "), " << differing
                  << " of " << windows_output.size() << " samples differ\n";
        EXPECT_LE(largest, SOUND_TOLERANCE) << c.name << " at sample " << at;
        EXPECT_NE(windows_output, input) << c.name << ": the settings were audible";
        largest_overall = std::max(largest_overall, largest);
    }
    RecordProperty("largest_difference", std::to_string(largest_overall));
}

}  // namespace
}  // namespace orvella::test
