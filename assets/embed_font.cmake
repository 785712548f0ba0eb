# cmake -DINPUT=font.otf -DOUTPUT=out.cpp -DEXPECTED_SIZE=N -DSIGNATURE=OTTO -P embed_font.cmake
# Writes a C++ source defining orvella::embedded_font() over the file's bytes, after checking
# the file's size and its four-byte signature.
file(SIZE ${INPUT} size)
if(NOT size EQUAL EXPECTED_SIZE)
  message(FATAL_ERROR "${INPUT}: ${size} bytes, expected ${EXPECTED_SIZE}")
endif()
string(LENGTH "${SIGNATURE}" signature_length)
string(HEX "${SIGNATURE}" signature_hex)
file(READ ${INPUT} head_hex LIMIT ${signature_length} HEX)
if(NOT head_hex STREQUAL signature_hex)
  message(FATAL_ERROR "${INPUT}: first bytes ${head_hex}, expected ${signature_hex} ('${SIGNATURE}')")
endif()

file(READ ${INPUT} hex HEX)
# 32 bytes a line, each byte as 0xNN.
string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} by embed_font.cmake; do not edit.
#include \"embedded_font.h\"

namespace orvella {
namespace {
constexpr unsigned char FONT_BYTES[${size}] = {
${bytes}
};
static_assert(sizeof(FONT_BYTES) == EMBEDDED_FONT_SIZE);
}  // namespace

std::span<const unsigned char> embedded_font() { return {FONT_BYTES, sizeof(FONT_BYTES)}; }

}  // namespace orvella
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
