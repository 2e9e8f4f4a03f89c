// Writing and reading metafiles: the record writers give the bytes of the
// file's formats; the reader given a text a few bytes at a time, or a file
// through its buffer, reads the same records, and fails with the same
// text, as when given the whole text at once.

#include <gtest/gtest.h>

#include "vgTestUtil.h"

#include "vgUMeta.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The records of a read metafile, one a line, or "fail: TEXT".
template <class Read>
std::string describe(Read&& read) {
    std::string out;
    vgTestFailure f = vgTestFail([&] {
        vgUMetafile* m = read();
        if (m == nullptr) {
            out = "no file";
            return;
        }
        const vgRect& a = m->area;
        out = "Z " + std::to_string(a.x1) + " " + std::to_string(a.y1) + " " +
              std::to_string(a.x2) + " " + std::to_string(a.y2) + "\n";
        for (int32_t i = 0; i < m->count; i++) {
            const vgUGraphicsObject& r = m->records[i];
            out += r.kind;
            switch (r.kind) {
                case 'a':
                    out += " " + std::to_string(r.a.arc->cx) + " " + std::to_string(r.a.arc->cy) +
                           " " + std::to_string(r.a.arc->kind);
                    break;
                case 'p':
                    for (int32_t k = 0; k < 2 * r.p.count; k++) {
                        out += " " + std::to_string(r.p.points[k]);
                    }
                    break;
                case 't':
                    out += " " + std::to_string(r.t.x) + " " + std::to_string(r.t.y) + " " +
                           std::to_string(r.t.angle) + " " + std::to_string(r.t.align) + " [";
                    for (const char* c = r.t.text; *c != '\0'; c++) {
                        out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
                    }
                    out += "]";
                    break;
                default:
                    for (int k = 0; k < 5; k++) out += " " + std::to_string(r.i[k]);
                    break;
            }
            out += "\n";
        }
        vgUMetafileDestroy(m);
    });
    return f.text.empty() ? out : "fail: " + f.text;
}

std::string whole(const std::string& text) {
    return describe([&] { return vgU_MetafileParse(text.data(), text.size()); });
}

TEST(MetafilePieces, SameRecordsAndFailuresAsTheWholeText) {
    const char* const texts[] = {
        // Records of every kind, a polygon over lines, text holding a
        // newline, lines of no kind kept, blank lines.
        "V 11 1\nU 2 1 3 abc\nB\nZ 0 0 2990 2990\nF 0\nC 2\nL 1 0 0 1\nl 1 2 3 4\n"
        "c 5 6 7\ne 1 2 3 4\nd 9 9\nb 0 0 10 10\n\nW 0 0 1 1\n"
        "p 7 0 0 1 1 2 2 3 3 4 4 5 5 \n6 6 \n-7 -8 \na 200 0 100 100 0 0\nf 2\nT 20 30\n"
        "t 10 20 0 5 9 two\nwords\nt -1 -2 90 1 0 \nE\nX\n",
        // Numbers over lines; no newline at the end.
        "Z\n1\n2 3 4\nl 1\n2\n3 4\nd 1 2",
        "Z 0 0 1 1\nl 1 2 3 4",
        // Malformed, at the end and before it.
        "V 11 1\nC 1\n",
        "Z 0 0 10\n",
        "Z 0 0 10 x\nl 1 2 3 4\n",
        "Z 0 0 10 10\nl 1 2 3\n",
        "Z 0 0 10 10\nl 1 2 3 -\n",
        "Z 0 0 10 10\nl 1 2 99999999999 4\nl 1 2 3 4\n",
        "Z 0 0 10 10\np 2 0.5 1.5 2 3 \nl 1 2 3 4\n",
        "Z 0 0 10 10\np 200 1 2\n",
        "Z 0 0 10 10\np -1\nl 1 2 3 4\n",
        "Z 0 0 10 10\nt 1 2 0 0 50 short\n",
        "Z 0 0 10 10\nt 1 2 0 0 5",
        "Z 0 0 10 10\na 1 2 3 4 5\n",
        "",
    };
    for (const char* text : texts) {
        std::string expected = whole(text);
        for (size_t piece : {1, 2, 3, 5, 8, 64}) {
            EXPECT_EQ(describe([&] { return vgU_MetafileParsePieces(text, strlen(text), piece); }),
                      expected)
                << "pieces of " << piece << " of:\n" << text;
        }
    }
    // The expected results themselves, for two of them.
    EXPECT_EQ(whole(texts[1]), "Z 1 2 3 4\nl 1 2 3 4 0\nd 1 2 0 0 0\n");
    EXPECT_EQ(whole(texts[6]), "fail: Unable to parse metafile");
}

// A file larger than the reader's buffer, with a polygon larger than it
// and a malformed record far into it.
TEST(MetafilePieces, FileLargerThanTheBuffer) {
    // Lines enough for a records array of several megabytes (the reader
    // asks for huge pages under such an array).
    const int kLines = 150000;
    std::string text = "V 11 1\nZ 0 0 5000 5000\nC 1\n";
    for (int i = 0; i < kLines; i++) {
        text += "l " + std::to_string(i) + " " + std::to_string(-i) + " 17 4\n";
        if (i % 997 == 0) text += "t 5 6 0 1 11 line\nbreak.\n";
    }
    text += "p 30000 ";
    for (int i = 0; i < 30000; i++) text += std::to_string(i) + " " + std::to_string(i) + "\n";
    text += "c 1 2 3\nE\nX\n";
    char path[] = "/tmp/vgUMetaTest-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    auto fromFile = [&](const std::string& body) {
        EXPECT_EQ(ftruncate(fd, 0), 0);
        EXPECT_EQ(pwrite(fd, body.data(), body.size(), 0), ssize_t(body.size()));
        return describe([&] { return vgUMetafileRead(path); });
    };
    std::string got = fromFile(text);
    EXPECT_EQ(got, whole(text));
    size_t records = 0;
    for (char c : got) records += c == '\n';
    EXPECT_EQ(records, 1 + 1 + kLines + (kLines / 997 + 1) + 1 + 1u);   // area, C, l, t, p, c
    EXPECT_EQ(got.substr(got.size() - 13), "\nc 1 2 3 0 0\n");
    EXPECT_NE(got.find("\nt 5 6 0 1 [line\\nbreak.]\n"), std::string::npos);

    std::string bad = text;
    bad.insert(bad.rfind("l " + std::to_string(kLines - 10) + " "), "l 1 2 x 4\n");
    EXPECT_EQ(fromFile(bad), "fail: Unable to parse metafile");
    close(fd);
    unlink(path);
    EXPECT_EQ(describe([&] { return vgUMetafileRead(path); }), "no file");
}

// What a writer puts in a file.
template <class Write>
std::string written(Write&& write) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    write(f);
    fclose(f);
    std::string out(text, size);
    free(text);
    return out;
}

// The record writers give the bytes of the printf formats the file is
// defined by ("%d", "%.8g", polygon pairs six on the first line and seven
// on each further one), for the extreme numbers too, and a polygon written
// reads back as the same points.
TEST(MetafileWriter, SameBytesAsTheFormats) {
    const int32_t numbers[] = {0, 7, -7, 10, -10, 99999, INT32_MAX, INT32_MIN, -2147483647};
    for (int32_t a : numbers) {
        for (int32_t b : numbers) {
            char expect[128];
            snprintf(expect, sizeof expect, "l %d %d %d %d\n", a, b, 17, -1);
            EXPECT_EQ(written([&](FILE* f) { vgU_MetaRecord(f, 'l', {a, b, 17, -1}); }), expect);
        }
    }
    EXPECT_EQ(written([](FILE* f) { vgU_MetaRecord(f, 'C', {}); }), "C\n");
    EXPECT_EQ(written([](FILE* f) { vgU_MetaRecord(f, 't', {1, -2, 90, 17, 11}, "line\nbreak"); }),
              "t 1 -2 90 17 11 line\nbreak\n");
    EXPECT_EQ(written([](FILE* f) { vgU_MetaRecord(f, 't', {1, 2, 0, 0, 0}, ""); }), "t 1 2 0 0 0 \n");

    // Polygons of up to 40 points (breaks after 6, 13, 20, ...), and one
    // long enough to pass the writer's line buffer many times over.
    for (int n : {0, 1, 6, 7, 13, 14, 40, 3000}) {
        std::vector<int32_t> xy;
        std::vector<double> dxy;
        std::string expect = "p " + std::to_string(n) + " ";
        std::string expectD = expect;
        for (int i = 0; i < n; i++) {
            int32_t x = i % 2 ? INT32_MIN + i : i * 123457, y = -i;
            double dx = x / 7.0, dy = i * 1e-9 - 3e200;
            xy.insert(xy.end(), {x, y});
            dxy.insert(dxy.end(), {dx, dy});
            if (i >= 6 && (i - 6) % 7 == 0) {
                expect += "\n";
                if (i < 500) expectD += "\n";
            }
            char pair[80];
            snprintf(pair, sizeof pair, "%d %d ", x, y);
            expect += pair;
            if (i < 500) {
                snprintf(pair, sizeof pair, "%.8g %.8g ", dx, dy);
                expectD += pair;
            }
        }
        expect += "\n";
        EXPECT_EQ(written([&](FILE* f) { vgU_MetaPoly(f, xy.data(), n); }), expect) << n;
        if (n <= 500) {
            expectD += "\n";
            EXPECT_EQ(written([&](FILE* f) { vgU_MetaPolyD(f, dxy.data(), n); }), expectD) << n;
        }
        if (n > 0 && n < 3000) {
            std::string back = whole("Z 0 0 1 1\n" + expect);
            std::string points;
            for (int32_t k : xy) points += " " + std::to_string(k);
            EXPECT_EQ(back, "Z 0 0 1 1\np" + points + "\n") << n;
        }
    }
    // The double form in pieces of 500 points, each after the first
    // starting at the last point of the one before.
    std::vector<double> many;
    for (int i = 0; i < 1001; i++) many.insert(many.end(), {i + 0.5, -i * 0.25});
    std::string text = written([&](FILE* f) { vgU_MetaPolyD(f, many.data(), 1001); });
    EXPECT_EQ(text.find("p 500 0.5 0 1.5 -0.25 "), 0u);
    EXPECT_NE(text.find("\np 501 499.5 -124.75 500.5 -125 "), std::string::npos);
    EXPECT_NE(text.find("\np 2 999.5 -249.75 1000.5 -250 \n"), std::string::npos);
}

}  // namespace
