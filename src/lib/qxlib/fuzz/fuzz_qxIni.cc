// fuzz_qxIni.cc -- libFuzzer target for ini files: the line grammar, quoted
// values, loading and merging into a database, reading straight into it,
// and rewriting.

#include "qxEx.h"
#include "qxIni.h"
#include "qxStrBuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Makes one temporary directory per process and keeps its name in the static, so every later run
// writes its file in the same place; the run aborts if mkdtemp fails.
static std::string fuzzDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/fuzzqxiniXXXXXX";
        if (mkdtemp(tmpl) == nullptr) abort();
        dir = tmpl;
    }
    return dir;
}

// Returns true as soon as any character is an ASCII capital, so "abC" gives true and "" gives
// false.
static bool isUpper(const char* s) {
    for (; *s != '\0'; s++) {
        if (*s >= 'A' && *s <= 'Z') return true;
    }
    return false;
}

// Checks the split of one line and reads its value.
static void fuzzLine(const char* line, qxStrBuf* buf) {
    qxPrefIniLine l;
    // Lines the splitter refuses are skipped; an accepted line must give a non-empty tool and
    // option within QX_PREF_INI_NAME_MAX, neither with a capital, and a value lying inside the
    // line.
    if (!qxPref_IniSplit(line, &l)) return;
    size_t toolLen = strlen(l.tool), optionLen = strlen(l.option);
    if (toolLen == 0 || optionLen == 0 || toolLen > QX_PREF_INI_NAME_MAX ||
        optionLen > QX_PREF_INI_NAME_MAX || isUpper(l.tool) || isUpper(l.option)) {
        abort();
    }
    if (l.value < line || l.value + l.valueLength > line + strlen(line)) abort();
    // The value is read once raw and once quoted; a failed read is disposed, and either way the
    // buffer may never hold more bytes than the raw value.
    for (int quoted = 0; quoted < 2; quoted++) {
        qxExTry(qxExFailed, [&] { qxPref_IniValue(l.value, l.valueLength, quoted, buf); },
                [] { qxExDispose(); });
        if (size_t(buf->length) > l.valueLength) abort();
    }
}

static qxPrefDB* fuzzDB() {
    qxPrefDB* db = qxPrefCreate("fz");
    qxWord zero = 0;
    qxWord text = reinterpret_cast<qxWord>("none");
    qxPrefAdd(db, "a", qxIntVT, nullptr, &zero);
    qxPrefAdd(db, "b", qxYesNoVT, nullptr, &zero);
    qxPrefAdd(db, "c", qxStringVT, nullptr, &text);
    qxPrefAdd(db, "d", qxFloatVT, nullptr, &zero);
    qxPrefCompatible(db, "d", 0);
    return db;
}

static int countLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    qxStrBuf* buf = qxStrBufCreate(16);
    // The loop runs while at equals the size too, so the empty piece after a final newline, or an
    // empty input, is still split: "a\n" gives "a" and "".
    for (size_t at = 0; at <= input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        fuzzLine(input.substr(at, end - at).c_str(), buf);
        at = end + 1;
    }
    qxStrBufDestroy(buf);

    // The whole input as a file: loaded and merged, read, rewritten.
    std::string path = fuzzDir() + "/fz.ini";
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) abort();
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    qxPref_IniForget();
    qxPrefDB* db = fuzzDB();
    int argc = 0;
    qxExTry(qxExFailed, [&] { qxPrefParse(path.c_str(), &argc, nullptr); },
            [] { qxExDispose(); });
    qxExTry(qxExFailed, [&] {
        qxPrefReadIniFile(db, path.c_str(), qxDummyProcAs<qxPrefIniLineProc>(), 0);
    }, [] { qxExDispose(); });
    // The rewrite must report 1, whatever the loading and reading above refused.
    if (qxPrefWriteIniFile(db, path.c_str(), 1) != 1) abort();
    qxPrefDestroy(db);

    // The rewrite keeps one line for every line of the old file.
    f = fopen(path.c_str(), "rb");
    std::string written;
    for (int c; (c = getc(f)) != EOF;) written += char(c);
    fclose(f);
    // Newlines plus one for an unterminated last line: "a\nb" counts 2, "a\n" counts 1.
    int oldLines = countLines(input) + (!input.empty() && input.back() != '\n');
    if (countLines(written) < oldLines) abort();
    qxPref_IniForget();
    return 0;
}
