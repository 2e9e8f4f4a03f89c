// vtxTestUtil.cc -- editors for the editor's tests.

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxLine.h"
#include "vtxText.h"

#include "qxErrReport.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

// mkdtemp replaces the trailing XXXXXX inside tmpl's own buffer, so tmpl names the new directory
// afterwards. A null result fails the test before dir is set. Reports written through qxErrFileV
// go to an anonymous temporary file that Reported reads, and the old stream is kept so TearDown
// can put it back.
void vtxTest::SetUp() {
    qxErrLogEnable(0);
    std::string tmpl = (std::filesystem::temp_directory_path() / "vtxtest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    capture = tmpfile();
    savedErrFile = qxErrFileV;
    qxErrFileV = capture;
}

void vtxTest::TearDown() {
    // The paste buffer is cleared as well as every editor, so each test starts with it empty.
    for (vtx* e : editors) vtxDestroy(e);
    vtx_TextClearPaste();
    qxErrFileV = savedErrFile;
    fclose(capture);
    std::error_code ec;
    // Owner permissions are restored first so that remove_all can enter and delete the directory.
    // Errors from both calls are swallowed through ec.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
}

std::string vtxTest::File(const std::string& name, const std::string& bytes) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string vtxTest::Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

vtx* vtxTest::Make(const std::string& text) {
    // The file name counts the editors kept so far (made-0, made-1, ...), so each successful Make
    // writes a new file. A null editor is not kept, so TearDown never destroys it.
    vtx* e = vtx_BufCreate(File("made-" + std::to_string(editors.size()), text).c_str());
    if (e != nullptr) editors.push_back(e);
    return e;
}

std::string vtxTest::Reported() {
    // The stream is flushed before rewinding so buffered writes are read. A fresh file then
    // replaces it, so the next call returns only later reports.
    fflush(capture);
    std::string all;
    rewind(capture);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, capture)) > 0) all.append(buf, n);
    fclose(capture);
    capture = tmpfile();
    qxErrFileV = capture;
    return all;
}

std::string Text(vtx* e) {
    std::string s;
    // Newlines go only between lines: lines "a" and "b" give "a\nb".
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        s += l->text;
        if (l->next != nullptr) s += '\n';
    }
    return s;
}

vtxLine* LineAt(vtx* e, long number) {
    // The offset is counted from the first line, so number 1 is offset 0.
    return vtx_LineOffset(e->first_line, number - 1, nullptr);
}
