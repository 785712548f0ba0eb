/*
 * Opens sound files through Windows wide-character calls and supports writing output in two
 * stages: a uniquely named file is created first, then moved over its target. Failures come back
 * in the return values, not as exceptions thrown by these functions themselves.
 */
#include <windows.h>
// After windows.h: the wide-character open exists only with it.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "system/system_message.h"
#include "system/utf16.h"
#include "tools/sound_files.h"

namespace orvella {

SNDFILE* open_sound_file(const std::filesystem::path& path, SF_INFO& info) {
    return sf_wchar_open(path.c_str(), SFM_READ, &info);
}

NewFile create_new_file(const std::filesystem::path& folder, const std::filesystem::path& stem) {
    // Windows has no mkstemp: try random names until one is new (_O_EXCL refuses an existing one).
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating NUL, 37 in all, so the last usable index is 35.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof LETTERS - 2);
    NewFile file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = folder / stem;
        for (int i = 0; i < 6; ++i) path += LETTERS[letter(random)];
        file.descriptor =
            _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (file.descriptor >= 0) {
            file.path = path;
            return file;
        }
        // Only a taken name earns another draw; a missing folder would fail the same way each
        // time.
        if (errno != EEXIST) break;
    }
    file.error = std::strerror(errno);
    return file;
}

std::string replace_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of becoming a copy.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return system_message(GetLastError(), to_utf8(target.wstring()));
}

}  // namespace orvella
