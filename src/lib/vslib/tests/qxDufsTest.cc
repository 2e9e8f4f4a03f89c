// Reading text lines: carriage returns before newlines, a last line
// without a newline, and lines longer than any buffer.

#include "qxDufs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A stream reading the bytes of text.
static FILE* streamOf(const std::string& text) {
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

static std::vector<std::string> allLines(const std::string& text) {
    FILE* f = streamOf(text);
    std::vector<std::string> lines;
    for (char* line; (line = qxDufsFgetline(f)) != nullptr;) lines.push_back(line);
    EXPECT_EQ(qxDufsFgetline(f), nullptr) << "still at the end";
    fclose(f);
    return lines;
}

TEST(qxDufs, FgetlineTable) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a\n", "b\n"}},
        {"unix\nlast", {"unix\n", "last"}},
        {"\n\r\n\n", {"\n", "\n", "\n"}},
        {"a\rb\r\n", {"a\rb\n"}},
        {"cr at end\r", {"cr at end\r"}},
        {"\r\r\n", {"\r\n"}},
        {std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},   // a zero byte ends the text
    };
    for (const Case& c : cases) EXPECT_EQ(allLines(c.text), c.lines) << c.text;
}

// Lines around every size the buffer passes through (127, 253, 505 ...
// bytes of room), each with both line ends, and one of 10000 characters.
TEST(qxDufs, FgetlineLongLines) {
    std::string text;
    std::vector<std::string> want;
    for (size_t len : {10000u, 0u, 125u, 126u, 127u, 128u, 251u, 252u, 253u, 254u, 503u, 504u,
                       505u, 506u, 10000u, 3u}) {
        std::string body;
        for (size_t i = 0; i < len; i++) body += char('a' + i % 26);
        text += body + "\r\n";
        want.push_back(body + "\n");
        text += body + "\n";
        want.push_back(body + "\n");
    }
    text += std::string(10000, 'z');   // and no newline at the end
    want.push_back(std::string(10000, 'z'));
    EXPECT_EQ(allLines(text), want);
}

TEST(qxDufs, Fgetc) {
    FILE* f = streamOf("a\r\nb\rc\r");
    std::string got;
    for (int c; (c = qxDufsFgetc(f)) != EOF;) got += char(c);
    EXPECT_EQ(got, "a\nb\rc\r");
    fclose(f);
}

TEST(qxDufs, Fgets) {
    char buf[5];
    FILE* f = streamOf("ab\r\nabc\r\nabcd\r\nxyz\rq");
    std::vector<std::string> got;
    while (qxDufsFgets(buf, sizeof buf, f) != nullptr) got.push_back(buf);
    // "abc\r" fills the buffer; the newline after it takes the CR's place.
    std::vector<std::string> want = {"ab\n", "abc\n", "abcd", "\n", "xyz\r", "q"};
    EXPECT_EQ(got, want);
    fclose(f);
}
