#pragma once
// Small helpers shared by the standalone suites: waiting for a condition, raw float files as ALSA's
// file plugin reads and writes them, and a private ALSA configuration.

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvella::test {

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Polls `done` every `interval` until it holds or `limit` has passed; its last answer.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(15),
                std::chrono::milliseconds interval = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(interval);
    }
    return done();
}

inline std::vector<float> read_floats(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

inline void write_floats(const std::filesystem::path& path, const std::vector<float>& values) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(float)));
}

// A private ALSA configuration: the system's, a default device that does not exist (no sound card), and
// file-backed devices that need no hardware.
class AlsaConfig {
  public:
    AlsaConfig() {
        dir_ = std::filesystem::temp_directory_path() / ("orvella-program-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream conf(dir_ / "asound.conf");
        conf << "</usr/share/alsa/alsa.conf>\n"
             << "pcm.!default { type hw card 99 }\n"
             << "pcm.test_out { type file slave.pcm \"null\" file \"" << (dir_ / "out.raw").string()
             << "\" format \"raw\" }\n"
             << "pcm.test_in { type file slave.pcm \"null\" file \"/dev/null\" infile \""
             << (dir_ / "in.raw").string() << "\" format \"raw\" }\n";
    }
    ~AlsaConfig() { std::filesystem::remove_all(dir_); }
    std::string env() const { return "ALSA_CONFIG_PATH=" + (dir_ / "asound.conf").string(); }
    std::filesystem::path path(const char* name) const { return dir_ / name; }

  private:
    std::filesystem::path dir_;
};

}  // namespace orvella::test
