#pragma once
// orvella-process's files, opened as this system wants them: paths arrive as UTF-8; the output is
// written to a new file of its own beside the target and moved over the target in one step.

#include <sndfile.h>

#include <filesystem>
#include <string>

namespace orvella {

// Opens a sound file for reading; null on failure, with sf_strerror(nullptr) saying why.
SNDFILE* open_sound_file(const std::filesystem::path& path, SF_INFO& info);

// A new file in `folder` whose name is `stem` and six more letters, a name no other file had,, opened for
// writing, with the permissions a newly created file gets. On failure `descriptor` is -1 and `error` says
// why.
struct NewFile {
    int descriptor = -1;
    std::filesystem::path path;
    std::string error;
};
NewFile create_new_file(const std::filesystem::path& folder, const std::filesystem::path& stem);

// Puts `source` in the place of `target`, replacing it in one step. Empty on success, else the reason.
std::string replace_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace orvella
