// fuzz_vsPath.cc -- path parsing, joining and absolute paths on arbitrary
// text: no output buffer is ever overrun, and every result keeps the
// library's promises.
//
// Input: lines; the first is the path, the next three are a directory
// component, a name and an extension.

#include "vsPath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

// A caller's path buffer of exactly VS_PATH_SIZE bytes.
struct Buf {
    std::unique_ptr<char[]> text{new char[VS_PATH_SIZE]};
    explicit Buf(const std::string& init = "") {
        memset(text.get(), '#', VS_PATH_SIZE);
        size_t n = init.size() < VS_PATH_SIZE ? init.size() : VS_PATH_SIZE - 1;
        memcpy(text.get(), init.data(), n);
        text[n] = '\0';
    }
    char* get() { return text.get(); }
    std::string str() const { return text.get(); }
};

// A successful result fits its buffer, with its terminator.
void fits(int rc, Buf& b) {
    if (rc == vsOk) check(strnlen(b.get(), VS_PATH_SIZE) < VS_PATH_SIZE);
}

void parse(const std::string& path) {
    Buf node, dir, name, ext, nameExt;
    int rc = vsParse(path.c_str(), node.get(), dir.get(), name.get(), ext.get());
    check((rc == vsOk) == (path.size() < VS_PATH_SIZE));
    if (rc != vsOk) return;
    check(vsParse2(path.c_str(), nullptr, nullptr, nameExt.get()) == vsOk);
    check(node.str().empty());
    check(dir.str() + nameExt.str() == path);
    check(dir.str().find('/', 0) == std::string::npos || dir.str().back() == '/');
    check(nameExt.str().find('/') == std::string::npos);
    std::string joined = ext.str().empty() ? name.str() : name.str() + "." + ext.str();
    check(joined == nameExt.str() || joined + "." == nameExt.str());
}

void absolute(const std::string& path) {
    Buf out;
    int rc = vsAbsPath2(path.c_str(), out.get());
    fits(rc, out);
    if (rc == vsOk) {
        std::string a = out.str();
        check(!a.empty() && a[0] == '/');
        check(a.find("//") == std::string::npos);
        check(a.find("/../") == std::string::npos && a.find("/./") == std::string::npos);
    }
    Buf inPlace(path);
    fits(vsAbsPath(inPlace.get()), inPlace);
    Buf rel(path);
    fits(vsRelPath(rel.get()), rel);
    Buf conv;
    if (vsConvPath(path.c_str(), conv.get()) == vsOk) {
        check(conv.str().find('\\') == std::string::npos && conv.str().find("//") == std::string::npos);
    }
}

void join(const std::string& path, const std::string& dir, const std::string& name,
          const std::string& ext) {
    Buf merged;
    fits(vsMerge(merged.get(), "", dir.c_str(), name.c_str(), ext.c_str()), merged);
    Buf down(path);
    int rc = vsDnpath(down.get(), dir.c_str());
    fits(rc, down);
    if (rc == vsOk && !dir.empty()) check(down.str().back() == '/');
    Buf up(path), last;
    fits(vsUppath(up.get(), last.get()), up);
    Buf valid(path);
    if (vsMakeValidSpec(valid.get()) == vsOk) fits(vsOk, valid);
    vsValidSpec(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < 4) {
        size_t nl = input.find('\n', start);
        lines.push_back(input.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    while (lines.size() < 4) lines.emplace_back();
    for (std::string& l : lines) l = l.c_str();   // up to a zero byte, as C sees it
    parse(lines[0]);
    absolute(lines[0]);
    join(lines[0], lines[1], lines[2], lines[3]);
    return 0;
}
