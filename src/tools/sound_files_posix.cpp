/*
 * Implements the sound file helpers with POSIX calls, reporting failures as errno text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/sound_files.h"

namespace orvella {

SNDFILE* open_sound_file(const std::filesystem::path& path, SF_INFO& info) {
    return sf_open(path.c_str(), SFM_READ, &info);
}

NewFile create_new_file(const std::filesystem::path& folder, const std::filesystem::path& stem) {
    NewFile file;
    // mkstemp overwrites the six X's in place, so this string must be writable and afterwards
    // holds the real name.
    std::string pattern = (folder / stem).string() + "XXXXXX";
    file.descriptor = mkstemp(pattern.data());
    if (file.descriptor < 0) {
        file.error = std::strerror(errno);
        return file;
    }
    file.path = pattern;
    // mkstemp makes the file private; give it the mode a newly created file would get.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one goes straight back.
    umask(mask);
    // A mask of 022 gives 0644.
    fchmod(file.descriptor, 0666 & ~mask);
    return file;
}

std::string replace_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    // rename cannot cross file systems, so source must share the target's.
    if (std::rename(source.c_str(), target.c_str()) != 0) return std::strerror(errno);
    return {};
}

}  // namespace orvella
