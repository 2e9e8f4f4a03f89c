// The shell's helpers that need no display: the "abbrev" lines of the ini
// file, the printable names of key codes and the key-code forms.

#include "vcCmdtable.h"
#include "vcTestUtil.h"
#include "vcZbUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

static void readIni(const std::string& text) {
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(file, nullptr);
    vcZb_ReadAbbrevs(file);
    fclose(file);
}

static std::string abbrev(const std::string& word) {
    const char* expansion = vcCmdtableAbbrev(word.c_str());
    return expansion != nullptr ? expansion : "<none>";
}

TEST(vcZbReadIni, AbbrevLines) {
    std::string longWord(150, 'w');
    std::string longExpansion(5000, 'x');
    readIni("abbrev q quit\n"
            "ABBREV\tls \t \"list files\" \t\n"
            "# a comment abbrev no\n"
            "other x y\n"
            "abbrev\n"
            "abbrev " + longWord + " " + longExpansion + "\n"
            "  abbrev   sp   \"  spaced  \"  \r\n"
            "abbrev last final");   // no newline at the end
    EXPECT_EQ(abbrev("q"), "quit");
    EXPECT_EQ(abbrev("ls"), "list files");
    EXPECT_EQ(abbrev("no"), "<none>");
    EXPECT_EQ(abbrev("x"), "<none>");
    // A word is cut at 99 characters; an expansion is kept whole.
    EXPECT_EQ(abbrev(longWord.substr(0, 99)), longExpansion);
    EXPECT_EQ(abbrev(longWord), "<none>");
    EXPECT_EQ(abbrev("sp"), "spaced");
    EXPECT_EQ(abbrev("last"), "final");
}

TEST(vcZbCharToString, NamesOfKeyCodes) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "Ctrl+A"},       {0x200 + 97, "Alt+a"},  {308, "#-308"},    {127, "Rubout"},
        {27, "Esc"},         {32, "Space"},          {291, "Left"},     {293, "Middle"},
        {295, "Right"},      {265, "F10"},           {275, "Cut"},      {276, "Home"},
        {256, "F1"},         {306, "Tab"},           {'A', "A"},        {0, "Ctrl+@"},
        {0x40 + 291, "Shift+Left"}, {0x80 + 0x40 + 0x200 + 291, "Alt+Ctrl+Shift+Left"},
        {0x200 + 1, "Alt+Ctrl+A"},
        {515, "Alt+Ctrl+C"},   // the close request is 0x200 + 3
        {-23, "\xE9"},         // the key of the byte 0xE9, no modifiers read from it
        {-1, "\xFF"},          {-96, "#--96"},        {-128, "#--128"},
    };
    for (const auto& c : cases) {
        char buffer[VC_ZB_KEY_NAME_SIZE];
        EXPECT_STREQ(vcZbCharToString(buffer, c.code), c.name) << c.code;
    }
}

TEST(vcZbCtrl, KeyCodeForms) {
    const struct {
        int (*fn)(int);
        int code, want;
    } cases[] = {
        {vcZbCtrl, 'a', 1},          {vcZbCtrl, 'A', 1},           {vcZbCtrl, '@', 0},
        {vcZbCtrl, '1', '1'},        {vcZbCtrl, 291, 291 + 0x80},  {vcZbCtrl, 0x200 + 'a', 0x201},
        {vcZbUnCtrl, 1, 65},         {vcZbUnCtrl, 0x80 + 291, 291}, {vcZbUnCtrl, 'x', 'x'},
        {vcZbShift, 'a', 'a'},       {vcZbShift, 291, 291 + 0x40}, {vcZbUnShift, 0x40 + 291, 291},
        {vcZbUnShift, 'A', 'A'},     {vcZbAlt, 'a', 0x200 + 'a'},  {vcZbUnAlt, 0x200 + 'a', 'a'},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.code), c.want) << c.code;
}

// The refresh notifiers run once, when the last window shown at start-up
// has been drawn, and never again.
#include "qxTestProbe.h"

#include <unistd.h>

static int refreshCalls;
static vcBrastile* refreshShell;
static void onRefresh(qxWord data, qxWord shell, qxWord, qxWord) {
    if (data == 7 && reinterpret_cast<vcBrastile*>(shell) == refreshShell) refreshCalls++;
}

QX_PROBE(refreshOnce) {
    vcBrastile* shell = refreshShell = vcTestInitShell();
    vcZbCallOnRefresh(shell, onRefresh, 7);
    vcZbIncrementRefreshCount(shell);
    vcZbIncrementRefreshCount(shell);
    vcZbDecrementRefreshCount(shell);
    if (refreshCalls != 0 || vcZbRefreshCount(shell) != 1) return 40;
    vcZbDecrementRefreshCount(shell);
    if (refreshCalls != 1 || vcZbRefreshCount(shell) != 0) return 41;
    vcZbIncrementRefreshCount(shell);
    vcZbDecrementRefreshCount(shell);
    vcZbDecrementRefreshCount(shell);   // never below 0
    if (refreshCalls != 1 || vcZbRefreshCount(shell) != 0) return 42;
    return 0;
}

TEST(vcZbDecrementRefreshCount, TheRefreshNotifiersRunOnce) {
    qxTestProbeResult r = qxRunProbe("refreshOnce");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The start-up macro file: replayed from the refresh notifiers; without
// a display there is no window to replay it in (1067), a failure the
// notifier passes on after clearing the file name (so the macro never runs
// twice) and the notification list reports.
#include "qxEx.h"
#include "qxStr.h"

QX_PROBE(macroOnRefresh) {
    vcBrastile* shell = vcTestInitShell();
    shell->macroFile = qxStrCpy("start.vmc");
    vcZbCallOnRefresh(shell, vcZbRunMacroFile, 0);
    vcZbIncrementRefreshCount(shell);
    vcZbDecrementRefreshCount(shell);
    if (shell->macroFile != nullptr) return 41;
    // Replayed directly, the failure reaches the caller.
    shell->macroFile = qxStrCpy("again.vmc");
    int number = 0, severity = -1;
    qxExTry(qxExAll, [&] { vcZbRunMacroFile(0, reinterpret_cast<qxWord>(shell), 0, 0); }, [&] {
        number = qxErrNum(qxExErrV);
        severity = qxErrSeverity(qxExErrV);
        qxExDispose();
    });
    if (number != 1067 || severity != qxErrSevError) return 42;
    if (shell->macroFile != nullptr) return 43;
    return 0;
}

TEST(vcZbRunMacroFile, AFailedReplayIsPassedOnOnce) {
    qxTestProbeResult r = qxRunProbe("macroOnRefresh");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Macro start.vmc: the event has no window."), std::string::npos) << r.err;
}
