// orvella-lv2-turtle: writes the LV2 bundle's manifest.ttl and orvella.ttl into a folder, from the
// parameter set. Run by the build; on any failure one line on standard error and exit status 2.
//
//   orvella-lv2-turtle BUNDLE_DIR

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "lv2/turtle.h"
#include "plugin/plugin_facts.h"

namespace {

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvella-lv2-turtle BUNDLE_DIR\n";
        return 2;
    }
    try {
        const std::string dir = argv[1];
        const orvella::EqParams params;
        write_file(dir + "/manifest.ttl", orvella::lv2::manifest_turtle());
        write_file(dir + "/" + orvella::lv2::DESCRIPTION_FILE,
                   orvella::lv2::description_turtle(params, orvella::PLUGIN_VERSION));
    } catch (const std::exception& e) {
        std::cerr << "orvella-lv2-turtle: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
