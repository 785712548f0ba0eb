// The system layer's text on Windows: UTF-8 <-> UTF-16 as the window shells, the program and the tools
// use it, and the system's own error messages with their subject put in.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/system_message.h"
#include "system/utf16.h"

namespace orvella {
namespace {

TEST(Utf16, ConvertsEveryPlaneBothWays) {
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    const std::vector<Case> cases = {
        {L"", ""},
        {L"Out: default", "Out: default"},
        {L"\r", "\r"},
        {L"Gr\u00f6\u00dfe",
         "Gr\xc3\xb6\xc3\x9f"
         "e"},
        {L"\u540d\u524d", "\xe5\x90\x8d\xe5\x89\x8d"},
        // A character beyond the basic plane: a surrogate pair in UTF-16, four bytes in UTF-8.
        {L"\U0001F3B5 Mix", "\xf0\x9f\x8e\xb5 Mix"},
        {L"\U0001F39B knob", "\xF0\x9F\x8E\x9B knob"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(to_utf8(k.wide), k.narrow);
        EXPECT_EQ(to_utf16(k.narrow), k.wide);
    }
    // What has no counterpart becomes U+FFFD, as Windows shows it: a lone surrogate, bytes that are not
    // UTF-8.
    EXPECT_EQ(to_utf8(L"x\xd800y"), "x\xef\xbf\xbdy");
    EXPECT_EQ(to_utf16("a\xFFz"), L"a\uFFFDz");
}

TEST(SystemMessage, ComesWithoutItsLineBreakAndWithTheSubjectInPlace) {
    const std::string text = system_message(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
    EXPECT_EQ(system_message(0xDEADBEEF), "");
    // ERROR_BAD_EXE_FORMAT's text names the file it is about.
    const std::string bad = system_message(ERROR_BAD_EXE_FORMAT, "libjack64.dll");
    EXPECT_NE(bad.find("libjack64.dll"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("%1"), std::string::npos) << bad;
}

TEST(SystemMessage, ASubjectHoldingTheInsertMarkIsPutInOnce) {
    // The subject is a user's file name, which may hold anything, "%1" included; the text keeps one place
    // for it. "\x01" stands for the subject in the text the system has.
    const std::string text = system_message(ERROR_BAD_EXE_FORMAT, "\x01");
    ASSERT_EQ(std::count(text.begin(), text.end(), '\x01'), 1) << text;
    for (const std::string subject : {"take %1.wav", "%1", "%1%1", "100%", ""}) {
        std::string expected = text;
        expected.replace(expected.find('\x01'), 1, subject);
        EXPECT_EQ(system_message(ERROR_BAD_EXE_FORMAT, subject), expected) << subject;
    }
}

}  // namespace
}  // namespace orvella
