// The bundle as lilv reads it: both plug-ins are equalisers whose ports follow the parameter set
// (order, symbols, names, ranges, defaults, units, switches, steps with their labels, logarithmic
// frequencies), the host's bypass port is designated, and both name the one X11 UI.

#include <gtest/gtest.h>

#include <string>

#include "lv2_host.h"
#include "params/eq_params.h"

namespace orvella::test {
namespace {

constexpr const char* LV2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* UNITS = "http://lv2plug.in/ns/extensions/units#";
constexpr const char* PPROPS = "http://lv2plug.in/ns/ext/port-props#";
constexpr const char* UI = "http://lv2plug.in/ns/extensions/ui#";

// Builds a full URI from one of the prefixes above and a local name, since lilv looks up
// properties and classes by full URI.
std::string cat(const char* prefix, const char* name) {
    return std::string(prefix) + name;
}

// A parameter's range as its kind holds it.
std::pair<float, float> bounds(const Param& p) {
    if (const auto* f = dynamic_cast<const FloatParam*>(&p)) return {f->range().min, f->range().max};
    if (const auto* i = dynamic_cast<const IntParam*>(&p))
        return {static_cast<float>(i->min()), static_cast<float>(i->max())};
    // A parameter that is neither a float nor an integer is a switch, whose port runs from 0 to 1.
    return {0.0f, 1.0f};
}

// The nodes made by the world's uri() belong to the world and are freed with it, so they can be
// passed straight into a lilv call. Nodes and collections that lilv hands over as new are freed by
// the code that asked for them.
class Lv2Description : public ::testing::Test {
  protected:
    bool has_property(const LilvPlugin* plugin, const LilvPort* port, const char* prefix, const char* name) {
        return lilv_port_has_property(plugin, port, world_.uri(cat(prefix, name)));
    }
    std::string unit(const LilvPlugin* plugin, const LilvPort* port) {
        // Null means that the port states no unit, which becomes the empty string. The text is
        // copied out before the node that holds it is freed.
        LilvNode* u = lilv_port_get(plugin, port, world_.uri(cat(UNITS, "unit")));
        const std::string text = u != nullptr ? lilv_node_as_uri(u) : "";
        lilv_node_free(u);
        return text;
    }
    Lv2World world_;
};

TEST_F(Lv2Description, ControlPortsFollowTheParameterSetInRegistrationOrder) {
    const EqParams params;
    // The units our parameters use, and their LV2 names.
    const std::pair<std::string, std::string> units[] = {
        {" dB", cat(UNITS, "db")}, {" Hz", cat(UNITS, "hz")}, {" %", cat(UNITS, "pc")}, {"", ""}};
    for (const char* uri : {STEREO_URI, MONO_URI}) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = world_.plugin(uri);
        for (std::uint32_t i = 0; i < EqParams::COUNT; ++i) {
            const Param& p = params.at(i);
            SCOPED_TRACE(std::string(p.id()));
            // Port i must be parameter i, so the control ports come first and adding or reordering
            // parameters changes the bundle's port numbers.
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            ASSERT_NE(port, nullptr);
            EXPECT_TRUE(lilv_port_is_a(plugin, port, world_.uri(LILV_URI_INPUT_PORT)));
            EXPECT_TRUE(lilv_port_is_a(plugin, port, world_.uri(LILV_URI_CONTROL_PORT)));
            // The symbol node belongs to the port and must not be freed, unlike the name node
            // below, which is a new one.
            EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                         std::string(p.id()).c_str());
            LilvNode* name = lilv_port_get_name(plugin, port);
            EXPECT_EQ(lilv_node_as_string(name), std::string(p.name()));
            lilv_node_free(name);

            LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
            lilv_port_get_range(plugin, port, &def, &min, &max);
            ASSERT_TRUE(def && min && max);
            // The comparison is exact: the decimal text in the bundle has to read back as the very
            // float the parameter holds.
            EXPECT_EQ(lilv_node_as_float(def), p.default_plain());
            EXPECT_EQ(lilv_node_as_float(min), bounds(p).first);
            EXPECT_EQ(lilv_node_as_float(max), bounds(p).second);
            lilv_node_free(def);
            lilv_node_free(min);
            lilv_node_free(max);

            // No port can have this unit, so a parameter whose suffix is not in the table fails
            // instead of passing unnoticed.
            std::string expected_unit = "?";
            for (const auto& [suffix, lv2_unit] : units)
                if (p.unit() == suffix) expected_unit = lv2_unit;
            EXPECT_EQ(unit(plugin, port), expected_unit);
            // Each property is compared both ways: it must be present where the parameter calls
            // for it and absent everywhere else.
            EXPECT_EQ(has_property(plugin, port, PPROPS, "logarithmic"), p.unit() == " Hz");
            EXPECT_EQ(has_property(plugin, port, LV2, "toggled"), p.kind() == ParamKind::Bool);
            EXPECT_EQ(has_property(plugin, port, LV2, "integer"), p.kind() == ParamKind::Int);
            EXPECT_EQ(has_property(plugin, port, LV2, "enumeration"), p.kind() == ParamKind::Int);

            // A slope's scale points are its steps, labelled as the parameter writes them.
            LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
            const std::uint32_t count = points != nullptr ? lilv_scale_points_size(points) : 0;
            if (p.kind() == ParamKind::Int) {
                // Steps are the gaps between neighbouring values, so 3 steps need 4 scale points.
                EXPECT_EQ(count, static_cast<std::uint32_t>(p.step_count() + 1));
                // Each label is checked against its own point's value, so the order in which lilv
                // lists the points does not matter. The points belong to the collection and are
                // freed with it.
                LILV_FOREACH(scale_points, it, points) {
                    const LilvScalePoint* point = lilv_scale_points_get(points, it);
                    const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
                    EXPECT_EQ(lilv_node_as_string(lilv_scale_point_get_label(point)),
                              p.normalised_to_text(p.to_normalised(value), true));
                }
            } else {
                EXPECT_EQ(count, 0u);
            }
            lilv_scale_points_free(points);
        }
    }
}

TEST_F(Lv2Description, BothPluginsAreEqualisersWithTheHostsBypassPortAndTheirAudio) {
    struct Case {
        const char* uri;
        std::vector<std::string> audio_in;
        std::vector<std::string> audio_out;
    };
    const Case cases[] = {{STEREO_URI, {"in_l", "in_r"}, {"out_l", "out_r"}}, {MONO_URI, {"in"}, {"out"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.uri);
        const LilvPlugin* plugin = world_.plugin(k.uri);
        LilvNodes* types =
            lilv_plugin_get_value(plugin, world_.uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"));
        // A plug-in may have several types, so the equaliser class only has to be among them.
        EXPECT_TRUE(lilv_nodes_contains(types, world_.uri(cat(LV2, "EQPlugin"))));
        lilv_nodes_free(types);
        // The ports are the parameters, the bypass port and the audio ports: COUNT + 5 for stereo
        // and COUNT + 3 for mono.
        EXPECT_EQ(lilv_plugin_get_num_ports(plugin),
                  EqParams::COUNT + 1 + k.audio_in.size() + k.audio_out.size());

        // A host finds this port by its designation, not by its symbol. It comes directly after
        // the parameters, so its index equals their count.
        const LilvPort* enabled = lilv_plugin_get_port_by_designation(plugin, world_.uri(LILV_URI_INPUT_PORT),
                                                                      world_.uri(cat(LV2, "enabled")));
        ASSERT_NE(enabled, nullptr);
        EXPECT_EQ(lilv_port_get_index(plugin, enabled), EqParams::COUNT);
        EXPECT_TRUE(has_property(plugin, enabled, LV2, "toggled"));
        LilvNode* def = nullptr;
        lilv_port_get_range(plugin, enabled, &def, nullptr, nullptr);
        ASSERT_NE(def, nullptr);
        // The port means enabled, so 1 is normal processing and a host bypasses the plug-in by
        // writing 0. A default of 1 keeps the equaliser working in a host that never touches the
        // port.
        EXPECT_EQ(lilv_node_as_float(def), 1.0f);
        lilv_node_free(def);

        // No latency to report, and safe for a real-time thread.
        EXPECT_FALSE(lilv_plugin_has_latency(plugin));
        EXPECT_TRUE(lilv_plugin_has_feature(plugin, world_.uri(cat(LV2, "hardRTCapable"))));
        LilvNodes* required = lilv_plugin_get_required_features(plugin);
        // With no required features, a host may instantiate the plug-in without offering any, as
        // Lv2Instance does by passing a null feature list.
        EXPECT_EQ(lilv_nodes_size(required), 0u);
        lilv_nodes_free(required);

        // The index runs on across both groups, inputs before outputs. For stereo, in_l is COUNT +
        // 1, in_r is COUNT + 2, out_l is COUNT + 3 and out_r is COUNT + 4.
        std::uint32_t index = EqParams::COUNT + 1;
        // The loop goes over pointers to the two lists, so that comparing addresses below tells
        // whether the port should be an input or an output.
        for (const auto* group : {&k.audio_in, &k.audio_out}) {
            for (const std::string& symbol : *group) {
                const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index++);
                EXPECT_TRUE(lilv_port_is_a(plugin, port, world_.uri(LILV_URI_AUDIO_PORT)));
                EXPECT_TRUE(lilv_port_is_a(
                    plugin, port,
                    world_.uri(group == &k.audio_in ? LILV_URI_INPUT_PORT : LILV_URI_OUTPUT_PORT)));
                EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), symbol);
            }
        }

        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        // This one is fatal because the next line takes the first UI, which must exist.
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), UI_URI);
        EXPECT_TRUE(lilv_ui_is_a(ui, world_.uri(cat(UI, "X11UI"))));
        // One shared object for the plug-ins and the UI.
        EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)),
                     lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)));
        lilv_uis_free(uis);
    }
}

}  // namespace
}  // namespace orvella::test
