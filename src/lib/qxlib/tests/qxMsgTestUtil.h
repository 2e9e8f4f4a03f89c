// qxMsgTestUtil.h -- helpers of the binary-file, message-file and message
// compiler tests: caught exceptions, scratch directories and raw files.

#pragma once

#include "qxEx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// What a protected call threw: tag 0 when it returned.
struct qxTestCaught {
    long tag = 0;
    int number = 0;
    int severity = -1;
    std::string tool, location, text;
};

template <class F>
qxTestCaught qxTestCatch(F&& body) {
    qxTestCaught c;
    qxExTry(qxExAll, [&] { body(); }, [&] {
        c.tag = qxExTagV;
        if (qxExErrV != nullptr) {
            c.number = qxExErrV->number;
            c.severity = qxExErrV->severity;
            c.tool = qxExErrV->tool ? qxExErrV->tool : "";
            c.location = qxExErrV->location ? qxExErrV->location : "";
            c.text = qxExErrV->text ? qxExErrV->text : "";
        }
        qxExDispose();
    });
    return c;
}

// A scratch directory, removed with its contents at the end of the scope.
struct qxTestDir {
    std::string path;
    qxTestDir() {
        char tmpl[] = "/tmp/qxmsgtestXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~qxTestDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void qxTestWriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string qxTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a value as it lies in memory.
template <class T>
std::string qxTestBytes(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string qxTestReversed(std::string bytes) {
    return std::string(bytes.rbegin(), bytes.rend());
}
