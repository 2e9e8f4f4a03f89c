// State files: the exact bytes of records, what the writer refuses, and
// what the reader makes of damaged files.

#include "vscmStateTestUtil.h"

#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmNum.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxMem.h"

#include <cstring>

typedef std::vector<uint8_t> Bytes;

static Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

static Bytes header() {
    return {'5', '.', '2', 'a', 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0};
}

static Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

static Bytes f64(double v) {
    Bytes b(8);
    memcpy(b.data(), &v, 8);
    return b;
}

// The bytes of a state file holding one record of the tree.
static Bytes written(const vscmTestDir& dir, const char* storedName, vscmSexp tree) {
    std::string path = dir / "t.stl";
    vscmDumpFile* file;
    EXPECT_EQ(vscmDumpOpenAndVerify(path.c_str(), &file, vscmDumpWrite_), vscmDumpOk);
    vscmDumpWrite(storedName, tree, file, path.c_str(), 1);
    return bytesOf(vscmTestSlurp(path));
}

// The tree of the first record of a file's bytes; the message number of
// the failure in *error (0 for none).
static vscmSexp readBytes(const Bytes& bytes, int* error, const char* expected = nullptr) {
    vscmSexp tree = nullptr;
    *error = vscmTestErr([&] {
        vscmDumpFile* file = vscm_DumpOpenBytes(bytes.data(), bytes.size(), "damaged.stl");
        ASSERT_NE(file, nullptr);
        vscmDumpRead(&tree, file, nullptr, expected, "damaged.stl", 0);
    });
    return tree;
}

static std::string shown(vscmSexp x) {
    return vscmSexpToString(x);
}

TEST_F(vscmState, ExtensionOfThisHost) {
    uint16_t one = 1;
    EXPECT_STREQ(vscmDumpExtension(), *reinterpret_cast<uint8_t*>(&one) == 1 ? "stl" : "stb");
}

// A parsed statement, byte for byte: the key cell of ":=" by its slot, the
// symbol (a static cell of no file), a line record before the first cell
// of the file, 200 in two bytes, and the vector of the three.
TEST_F(vscmState, ExactBytesOfAParsedStatement) {
    vscmTestDir dir;
    std::string source = dir / "t.ks";
    vscmTestWrite(source, "\n\nzz := 200;\n");
    vscmFilenameV = vscmMemStoreFilename(source.c_str());
    vscmLineNumberV = 1;
    vscmSexp tree = vscmParseFile(source.c_str(), nullptr);
    Bytes want = header() + bytesOf(std::string("t.ks", 5)) +
                 Bytes{0x12, 11,                         // 1: ":=", fsubr of slot 11
                       0x03, 2, 0, 'z', 'z',             // 2: the symbol zz
                       0x22, 3, 0, 0x24, 200, 0,         // line 3; 3: 200 as a 16-bit whole number
                       0x10, 3, 0, 1, 0, 2, 0, 3, 0,     // 4: the form [:= zz 200]
                       0x28};
    EXPECT_EQ(written(dir, "t.ks", tree), want);
}

// One cell per row: its record after the name "x" and its NUL.
TEST_F(vscmState, RecordOfEachKindOfCell) {
    vscmTestDir dir;
    vscmFilenameV = 0;
    auto i16 = [](int v) { return Bytes{uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)}; };
    const struct {
        const char* what;
        vscmSexp (*make)();
        Bytes record;
    } rows[] = {
        {"200", [] { return vscmFlocons(200); }, {0x24, 200, 0}},
        {"-5", [] { return vscmFlocons(-5); }, {0x25, 0xFB}},
        {"127", [] { return vscmFlocons(127); }, {0x25, 127}},
        {"-128", [] { return vscmFlocons(-128); }, {0x25, 0x80}},
        {"32767", [] { return vscmFlocons(32767); }, Bytes{0x24} + i16(32767)},
        {"70000", [] { return vscmFlocons(70000); }, {0x23, 0x70, 0x11, 0x01, 0x00}},
        {"-200", [] { return vscmFlocons(-200); }, Bytes{0x02} + f64(-200)},
        {"2.5", [] { return vscmFlocons(2.5); }, Bytes{0x02} + f64(2.5)},
        {"3e9", [] { return vscmFlocons(3e9); }, Bytes{0x02} + f64(3e9)},
        {"0.0", [] { return vscmFlocons(0); }, {0x26}},
        {"1.0", [] { return vscmFlocons(1); }, {0x27}},
        {"TRUE", [] { return vscmTrue(); }, {0x14, 4, 0, 'T', 'R', 'U', 'E'}},
        {"symbol", [] { return vscmStringToSymbol("ab"); }, {0x03, 2, 0, 'a', 'b'}},
        {"constant string", [] { return vscmStrConstCons("hi"); }, {0x20, 1, 0, 0, 0, 2, 0, 'h', 'i'}},
        {"string", [] { return vscmStrcons(""); }, {0x20, 0, 0, 0, 0, 0, 0}},
        {"character", [] { return vscmCharcons('c'); }, {0x21, 'c', 0}},
        {"complex", [] { return vscmComplexcons(1.5, -2); }, Bytes{0x0F} + f64(1.5) + f64(-2)},
        {"if", [] { return vscmPrimV[vscmPrimIf]; }, {uint8_t(vscmPrimV[vscmPrimIf]->type), vscmPrimIf}},
        {"list", [] { return vscmPrimV[vscmPrimList]; }, {vscmTypeLsubr, vscmPrimList}},
        {"pair", [] { return vscmCons(vscmStringToSymbol("a"), nullptr); },
         {0x03, 1, 0, 'a', 0x01, 1, 0, 0, 0}},
        {"empty vector", [] { return vscmVectorCons(0, nullptr, 0); }, {0x10, 0, 0}},
        {"nil", [] { return vscmSexp(nullptr); }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes want = header() + Bytes{'x', 0} + row.record + Bytes{0x28};
        EXPECT_EQ(written(dir, "x", row.make()), want);
    }
}

// Shared cells are written once and read back as one cell; what is read
// prints as what was written, and carries its line.
TEST_F(vscmState, RoundTripKeepsSharingAndLines) {
    vscmTestDir dir;
    vscmSexp s = vscmStrConstCons("shared");
    vscmSexp c = vscmCharcons('q');
    vscmSexp inner = vscmVectorCons(2, s, 0);
    vscmSexp tree = vscmCons(inner, vscmCons(s, vscmCons(c, vscmCons(vscmComplexcons(1, 2), nullptr))));
    Bytes bytes = written(dir, "x", tree);
    int error;
    vscmSexp back = readBytes(bytes, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(shown(back), shown(tree));
    vscmSexp backInner = back->a.sexp;
    EXPECT_EQ(vscmVectorElems(backInner)[0], vscmVectorElems(backInner)[1]);
    EXPECT_EQ(vscmVectorElems(backInner)[0], back->b.sexp->a.sexp);
    EXPECT_EQ(static_cast<const qxTypespec*>(back->b.sexp->a.sexp->a.ptr), qxStringConstVT);

    // A typed value of a registered type goes by its type's name and text.
    qxWord ts = reinterpret_cast<qxWord>(qxIntVT);
    vscmStringToSymbol("qxIntVT")->b.sexp = vscmTypespecConsCopy(qxTypespecVT, &ts);
    qxWord datum = -42;
    vscmSexp typed = vscmTypespecCons(qxIntVT, &datum);
    bytes = written(dir, "x", typed);
    Bytes record = {'x', 0, 0x0E, 7, 0, 'q', 'x', 'I', 'n', 't', 'V', 'T', 3, 0, '-', '4', '2', 0x28};
    EXPECT_EQ(bytes, header() + record);
    back = readBytes(bytes, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(vscmTypeOf(back), vscmTypeTypespec);
    EXPECT_EQ(back->a.ptr, qxIntVT);
    EXPECT_EQ(back->b.word, -42);

    // A parsed file: the same printed tree, and the lines of its forms.
    std::string source = dir / "p.ks";
    vscmTestWrite(source, "function f(a, b) {\n  if (a < b) return [a, \"s\", 'c'];\n"
                          "  return `(x . 2.5);\n}\nprint(f(1, 2));\nwhile (FALSE) break;\n");
    vscmFilenameV = vscmMemStoreFilename(source.c_str());
    vscmLineNumberV = 1;
    tree = vscmParseFile(source.c_str(), nullptr);
    back = readBytes(written(dir, "p.ks", tree), &error, source.c_str());
    ASSERT_EQ(error, 0);
    EXPECT_EQ(shown(back), shown(tree));
    ASSERT_EQ(vscmTypeOf(back), vscmTypeVector);
    for (int i = 0; i < vscmVectorLength(tree); i++) {
        vscmSexp a = vscmVectorElems(tree)[i], b = vscmVectorElems(back)[i];
        if (vscmTypeOf(a) == vscmTypeVector) {
            EXPECT_EQ(a->line, b->line) << i;
        }
    }
}

// What does not fit the format is refused with a numbered error, and the
// state file that was there stays as it was.
TEST_F(vscmState, WriterRefusesWhatDoesNotFit) {
    vscmTestDir dir;
    std::string path = dir / "t.stl";
    vscmTestWrite(path, "the old state file");
    const struct {
        const char* what;
        vscmSexp (*make)();
        int number;
    } rows[] = {
        {"closure", [] { return vscmClosure(nullptr, vscmCons(nullptr, nullptr)); }, KESTREL_DUMP_CANNOT_RECORD},
        {"native function of no slot", [] { return vscmSymbolValue(vscmStringToSymbol("car")); },
         KESTREL_DUMP_NO_SLOT},
        {"cycle", [] {
             vscmSexp p = vscmCons(nullptr, nullptr);
             p->b.sexp = vscmCons(vscmFlocons(3), p);
             return p;
         }, KESTREL_DUMP_LIMIT},
        {"long string", [] { return vscmStrcons(std::string(70000, 'a').c_str()); }, KESTREL_DUMP_LIMIT},
        {"long vector", [] { return vscmVectorCons(65536, nullptr, 0); }, KESTREL_DUMP_LIMIT},
        {"65536 objects", [] {
             vscmSexp list = nullptr;
             for (int i = 0; i < 32768; i++) list = vscmCons(vscmFlocons(i + 0.5), list);
             return list;
         }, KESTREL_DUMP_LIMIT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        vscmDumpFile* file;
        ASSERT_EQ(vscmDumpOpenAndVerify(path.c_str(), &file, vscmDumpWrite_), vscmDumpOk);
        vscmSexp tree = row.make();
        EXPECT_EQ(vscmTestErr([&] { vscmDumpWrite("x", tree, file, path.c_str(), 1); }), row.number);
        EXPECT_EQ(vscmTestSlurp(path), "the old state file");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    }
    // 65535 objects fit.
    vscmSexp list = nullptr;
    for (int i = 0; i < 32767; i++) list = vscmCons(vscmFlocons(i + 0.5), list);
    int error;
    vscmSexp back = readBytes(written(dir, "x", list), &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(vscmTypeOf(back), vscmTypeCons);
}

// A damaged or hostile record gives a numbered error, never a read
// outside the file.
// The deepest record the indices allow reads back; running it ends with
// the evaluator's own depth error, not on the native stack.
TEST_F(vscmState, DeepRecordReadsAndFailsOnlyWhenRun) {
    Bytes deep = {'x', 0, 0x10, 0, 0};   // 1: [], then i: [i - 1]
    for (int i = 2; i <= VSCM_DUMP_MAX_INDEX; i++) {
        deep.insert(deep.end(), {0x10, 1, 0, uint8_t(i - 1), uint8_t((i - 1) >> 8)});
    }
    deep.push_back(0x28);
    int error;
    vscmGcVar tree(readBytes(header() + deep, &error));
    ASSERT_EQ(error, 0);
    int levels = 0;
    for (vscmSexp v = tree; vscmVectorLength(v) > 0; v = vscmVectorElems(v)[0]) levels++;
    EXPECT_EQ(levels, VSCM_DUMP_MAX_INDEX - 1);
    EXPECT_EQ(vscmTestErr([&] { vscmEval(tree, nullptr); }), KESTREL_MAX_STACK);
}

TEST_F(vscmState, ReaderRefusesDamagedRecords) {
    Bytes name = {'x', 0};
    const struct {
        const char* what;
        Bytes record;   // after the name
        int number;
    } rows[] = {
        {"no end marker", {0x26}, KESTREL_DUMP_READ},
        {"empty record", {}, KESTREL_DUMP_READ},
        {"cut double", {0x02, 0, 0, 0}, KESTREL_DUMP_READ},
        {"cut symbol name", {0x03, 9, 0, 'a', 'b'}, KESTREL_DUMP_READ},
        {"symbol length past the end", {0x03, 0xFF, 0xFF, 'a', 0x28}, KESTREL_DUMP_READ},
        {"cut vector", {0x10, 3, 0, 0, 0, 0x28}, KESTREL_DUMP_READ},
        {"forward reference", {0x01, 1, 0, 0, 0, 0x28}, KESTREL_DUMP_FORWARD},
        {"vector of a later object", {0x26, 0x10, 1, 0, 3, 0, 0x28}, KESTREL_DUMP_FORWARD},
        {"unknown code", {0x26, 0x29, 0x28}, KESTREL_DUMP_CODE},
        {"code 13", {0x0D, 0x28}, KESTREL_DUMP_CODE},
        {"slot out of range", {0x04, 58, 0x28}, KESTREL_DUMP_SLOT},
        {"free slot", {0x09, 55, 0x28}, KESTREL_DUMP_SLOT},
        {"slot of a value", {0x09, vscmPrimTrue, 0x28}, KESTREL_DUMP_SLOT},
        {"string flag", {0x20, 2, 0, 0, 0, 0, 0, 0x28}, KESTREL_DUMP_DAMAGED},
        {"character code", {0x21, 0xFF, 0xFF, 0x28}, KESTREL_DUMP_DAMAGED},
        {"unregistered type", {0x0E, 3, 0, 'n', 'o', 't', 1, 0, '1', 0x28}, KESTREL_NO_SUCH_TYPE},
        {"script value type", {0x0E, 6, 0, 'v', 's', 'c', 'm', 'V', 'T', 1, 0, '1', 0x28}, KESTREL_NO_SUCH_TYPE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int error;
        readBytes(header() + name + row.record, &error);
        EXPECT_EQ(error, row.number);
    }
    int error;
    readBytes(header() + Bytes{'x'}, &error);
    EXPECT_EQ(error, KESTREL_DUMP_READ);   // a name without its NUL
    readBytes(header() + name + Bytes{0x26, 0x28}, &error, "/some/dir/y.ks");
    EXPECT_EQ(error, KESTREL_DUMP_NAME);
    vscmSexp tree = readBytes(header() + name + Bytes{0x28}, &error, "/some/dir/x");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(tree, nullptr);
}

// Opening: a missing file, a directory, a file of another version or of
// a big-endian host, and a file too short for its header.
TEST_F(vscmState, OpenAndVerifyStatuses) {
    vscmTestDir dir;
    Bytes bigEndian = {'5', '.', '2', 'a', 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1};
    vscmTestWrite(dir / "big.stb", std::string(bigEndian.begin(), bigEndian.end()) + "x");
    vscmTestWrite(dir / "old.stl", "5.1a" + std::string(14, '\1'));
    vscmTestWrite(dir / "short.stl", "5.2a");
    fs::create_directory(dir / "dir.stl");
    const struct {
        std::string path;
        int status;
    } rows[] = {
        {dir / "missing.stl", vscmDumpMissing}, {dir / "no/such/dir.stl", vscmDumpMissing},
        {dir / "dir.stl", vscmDumpCannotOpen},  {dir / "big.stb", vscmDumpBadHeader},
        {dir / "old.stl", vscmDumpBadHeader},   {dir / "short.stl", vscmDumpBadHeader},
    };
    for (const auto& row : rows) {
        vscmDumpFile* file = reinterpret_cast<vscmDumpFile*>(1);
        EXPECT_EQ(vscmDumpOpenAndVerify(row.path.c_str(), &file, vscmDumpRead_), row.status) << row.path;
        EXPECT_EQ(file, nullptr);
    }
    vscmDumpFile* file;
    EXPECT_EQ(vscmDumpOpenAndVerify((dir / "no/such/dir.stl").c_str(), &file, vscmDumpWrite_), vscmDumpCannotOpen);
    // A file opened for writing is announced on the error file (never
    // through the error output, where a program with windows would open an
    // alert box for it), and appears only at its close.
    ASSERT_EQ(vscmDumpOpenAndVerify((dir / "new.stl").c_str(), &file, vscmDumpWrite_), vscmDumpOk);
    EXPECT_TRUE(vscmTestWasPrinted(KESTREL_DUMP_WRITING));
    EXPECT_FALSE(vscmTestWasReported(KESTREL_DUMP_WRITING));
    EXPECT_FALSE(fs::exists(dir / "new.stl"));
    EXPECT_TRUE(vscmDumpClose(file));
    EXPECT_EQ(bytesOf(vscmTestSlurp(dir / "new.stl")), header());
    ASSERT_EQ(vscmDumpOpenAndVerify((dir / "new.stl").c_str(), &file, vscmDumpRead_), vscmDumpOk);
    EXPECT_FALSE(vscm_DumpMore(file));
    vscmDumpClose(file);
}
