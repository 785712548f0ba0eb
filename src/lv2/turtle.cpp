/*
 * Builds the two Turtle texts of the LV2 bundle as strings: a short manifest naming the plug-ins
 * and the UI, and the full description of their ports. description_turtle checks the version, then
 * has add_plugin write each variant and add_ui the shared UI, all appending to one string. Port
 * numbers and ranges come from the same constants, Variant methods and parameters that the plug-in
 * runs on, so the text follows them when they change. A malformed version or an unmapped unit
 * throws, so no partial text is returned.
 */
#include "lv2/turtle.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "framework/number_text.h"
#include "lv2/lv2_ports.h"
#include "plugin/plugin_facts.h"

namespace orvella::lv2 {

namespace {

// Each prefix used in the description must be declared here, or the text does not parse.
// Instance-access has no prefix, which is why add_ui spells out its full IRI.
constexpr std::string_view PREFIXES =
    "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:   <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix param:  <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .\n";

// Appends every part to `out` (GCC 12 misreads "literal" + std::string as an overlapping copy).
template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

// Nothing is escaped, so the URI must not contain angle brackets or spaces.
std::string iri(std::string_view uri) {
    std::string out;
    append(out, "<", uri, ">");
    return out;
}

// A Turtle string literal.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // A quote or backslash gets a backslash before it: a"b is written as "a\"b". Other
        // characters pass unchanged, so the text must not hold line breaks.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A decimal literal for a float control value (never an integer literal, never an exponent).
std::string decimal(float value) {
    std::string text = shortest_text(value);
    // Turtle reads a bare 6 as an integer, so a text without a point gets one: 6 becomes 6.0,
    // while 0.5 stays as it is.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// For values that are already whole, as those of Bool and Int parameters are; the cast would cut
// 2.9 to 2.
std::string integer(float value) {
    return std::to_string(static_cast<long>(value));
}

// The LV2 unit of a parameter's unit suffix; empty for none.
std::string lv2_unit(const Param& param) {
    // The suffixes are matched with their leading space. An unknown one throws, so a parameter
    // with a new unit needs its line here before the description can be built.
    const std::string_view unit = param.unit();
    if (unit.empty()) return {};
    if (unit == " dB") return "units:db";
    if (unit == " Hz") return "units:hz";
    if (unit == " %") return "units:pc";
    std::string message;
    append(message, "no LV2 unit for the unit '", unit, "' of ", param.id());
    throw std::invalid_argument(message);
}

// Writes the inside of one port block; add_plugin writes the brackets around it. Each optional
// property begins with its own semicolon, so the block ends correctly whichever of them are
// present.
void add_parameter_port(std::string& out, const Param& p, std::uint32_t index) {
    // Far outside any parameter's range yet still finite, so snapping it lands on the end of the
    // range: a range of 0 to 4 gives 0 for -BIG and 4 for BIG.
    constexpr float BIG = std::numeric_limits<float>::max();
    // The parameter's own clamping gives its exact bounds.
    const float min = p.snap_plain(-BIG);
    const float max = p.snap_plain(BIG);
    // Switches and stepped parameters are written as integers, the rest as decimals.
    const bool whole = p.kind() != ParamKind::Float;
    const auto number = [whole](float v) { return whole ? integer(v) : decimal(v); };

    out += "        a lv2:InputPort , lv2:ControlPort ;\n";
    append(out, "        lv2:index ", std::to_string(index), " ;\n");
    append(out, "        lv2:symbol ", quoted(p.id()), " ;\n");
    append(out, "        lv2:name ", quoted(p.name()), " ;\n");
    append(out, "        lv2:default ", number(p.default_plain()), " ;\n");
    append(out, "        lv2:minimum ", number(min), " ;\n");
    // No semicolon here, since this may be the last property of the port.
    append(out, "        lv2:maximum ", number(max));
    if (const std::string unit = lv2_unit(p); !unit.empty()) {
        append(out, " ;\n        units:unit ", unit);
        // Frequencies are heard, and so best turned, in octaves.
        if (unit == "units:hz") out += " ;\n        lv2:portProperty pprops:logarithmic";
    }
    switch (p.kind()) {
        case ParamKind::Float:
            break;
        case ParamKind::Bool:
            out += " ;\n        lv2:portProperty lv2:toggled";
            break;
        case ParamKind::Int:
            out += " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
            // The last step is included: a minimum of 0 and a step_count of 3 give four points, 0
            // to 3. Each label is the parameter's own text for that value.
            for (std::int32_t step = 0; step <= p.step_count(); ++step) {
                const float plain = min + static_cast<float>(step);
                append(out, " ;\n        lv2:scalePoint [ rdfs:label ",
                       quoted(p.normalised_to_text(p.to_normalised(plain), true)), " ; rdf:value ",
                       integer(plain), " ]");
            }
            break;
    }
    out += "\n";
}

// `channel` must be 0 or 1 when the direction has more than one channel, as it indexes the side
// tables. Stereo input channel 1 becomes in_r, "Right In", at port 14 + 1 = 15; the mono output is
// plain "out" at 14 + 1 = 15.
void add_audio_port(std::string& out, const Variant& v, std::uint32_t channel, bool input) {
    static constexpr const char* SIDES[] = {"l", "r"};
    static constexpr const char* SIDE_NAMES[] = {"Left ", "Right "};
    const std::string direction = input ? "in" : "out";
    const bool mono = (input ? v.layout.inputs : v.layout.outputs) == 1;
    const std::string symbol = mono ? direction : direction + "_" + SIDES[channel];
    const std::string name =
        (mono ? std::string() : std::string(SIDE_NAMES[channel])) + (input ? "In" : "Out");
    append(out, "        a lv2:AudioPort , ", std::string(input ? "lv2:InputPort" : "lv2:OutputPort"),
           " ;\n");
    append(out, "        lv2:index ",
           std::to_string(input ? v.audio_in_port(channel) : v.audio_out_port(channel)), " ;\n");
    append(out, "        lv2:symbol ", quoted(symbol), " ;\n");
    append(out, "        lv2:name ", quoted(name), "\n");
}

struct Version {
    int minor = 0;
    int micro = 0;
};

// Keeps the last two parts, the ones LV2 has properties for: 1.4.2 gives minor 4 and micro 2.
Version parse_version(std::string_view text) {
    const auto first = text.find('.');
    // With no first dot the search starts at npos and finds nothing; npos + 1 would wrap to 0 and
    // search from the start again.
    const auto second = text.find('.', first == std::string_view::npos ? first : first + 1);
    std::string message;
    append(message, "version '", text, "' is not major.minor.micro");
    if (first == std::string_view::npos || second == std::string_view::npos)
        throw std::invalid_argument(message);
    const auto minor = parse_int(text.substr(first + 1, second - first - 1));
    const auto micro = parse_int(text.substr(second + 1));
    if (!minor || !micro) throw std::invalid_argument(message);
    return {*minor, *micro};
}

// The ports form one bracketed list. The first bracket is opened before the parameter loop, and
// each parameter closes its own and opens the next, so the enabled port must directly follow the
// last parameter.
void add_plugin(std::string& out, const EqParams& params, const Variant& v, const Version& version) {
    append(out, iri(v.uri), "\n");
    out += "    a lv2:Plugin , lv2:EQPlugin , doap:Project ;\n";
    append(out, "    doap:name ", quoted(v.name), " ;\n");
    append(out, "    rdfs:comment ", quoted(PLUGIN_DESCRIPTION), " ;\n");
    append(out, "    doap:maintainer [ foaf:name ", quoted(PLUGIN_VENDOR), " ] ;\n");
    append(out, "    lv2:minorVersion ", std::to_string(version.minor), " ;\n");
    append(out, "    lv2:microVersion ", std::to_string(version.micro), " ;\n");
    out += "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    append(out, "    ui:ui ", iri(UI_URI), " ;\n");
    out +=
        "    # Zero latency: the equaliser delays nothing, so there is no lv2:reportsLatency output port,\n";
    out += "    # which hosts read as no delay to compensate.\n";
    out += "    lv2:port [\n";
    for (std::uint32_t i = 0; i < PARAM_PORT_COUNT; ++i) {
        add_parameter_port(out, params.at(i), i);
        out += "    ] , [\n";
    }
    // The host's bypass switch. It does not write the Bypass port: the plug-in bypasses while either
    // says so, and the same click-free crossfade runs for both.
    out += "        a lv2:InputPort , lv2:ControlPort ;\n";
    append(out, "        lv2:index ", std::to_string(ENABLED_PORT), " ;\n");
    out += "        lv2:symbol \"enabled\" ;\n";
    out += "        lv2:name \"Enabled\" ;\n";
    out += "        lv2:designation lv2:enabled ;\n";
    // Matches the state BypassPorts starts in, so a host that leaves this port alone gets a
    // plug-in that processes.
    out += "        lv2:default 1 ;\n";
    out += "        lv2:minimum 0 ;\n";
    out += "        lv2:maximum 1 ;\n";
    out += "        lv2:portProperty lv2:toggled , pprops:notOnGUI\n";
    // Inputs come before outputs, the order in which Variant numbers them. Each pass opens its own
    // block, because the enabled port left its block unclosed.
    for (const bool input : {true, false}) {
        for (std::uint32_t c = 0; c < (input ? v.layout.inputs : v.layout.outputs); ++c) {
            out += "    ] , [\n";
            add_audio_port(out, v, c, input);
        }
    }
    out += "    ] .\n\n";
}

// The two required features are those the UI cannot do without: create refuses a missing parent,
// and the editor advances only when the host calls idle. The supported options are the two that
// UiFeatures::read looks up, so the lists must change together.
void add_ui(std::string& out) {
    append(out, iri(UI_URI), "\n");
    out += "    a ui:X11UI ;\n";
    out += "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n";
    out += "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , ui:fixedSize ,\n";
    out += "        <http://lv2plug.in/ns/ext/instance-access> , opts:options , urid:map ;\n";
    out += "    lv2:extensionData ui:idleInterface ;\n";
    out += "    opts:supportedOption ui:scaleFactor , param:sampleRate .\n";
}

}  // namespace

// Hosts read the manifest first and follow rdfs:seeAlso to the description. The two are parsed
// separately, so the prefixes are declared here again.
std::string manifest_turtle() {
    std::string out;
    out += "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n";
    out += "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    out += "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    for (const Variant& v : VARIANTS) {
        // The file names are relative IRIs, resolved against the bundle, so the text does not
        // depend on where the bundle is installed.
        append(out, iri(v.uri), "\n    a lv2:Plugin ;\n    lv2:binary <", BINARY, "> ;\n    rdfs:seeAlso <",
               DESCRIPTION_FILE, "> .\n\n");
    }
    append(out, iri(UI_URI), "\n    a ui:X11UI ;\n    ui:binary <", BINARY, "> ;\n    rdfs:seeAlso <",
           DESCRIPTION_FILE, "> .\n");
    return out;
}

std::string description_turtle(const EqParams& params, const char* version) {
    // Parsed before any text is built, and shared by both plug-ins.
    const Version v = parse_version(version);
    std::string out(PREFIXES);
    out += "\n";
    for (const Variant& variant : VARIANTS) add_plugin(out, params, variant, v);
    // Written once, after the plug-ins, because both name the same UI_URI in their ui:ui property.
    add_ui(out);
    return out;
}

}  // namespace orvella::lv2
