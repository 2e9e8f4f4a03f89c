// vscmStateTestUtil.h -- fixture and helpers of the tests of start-up,
// loading and state files: an interpreter started by vscmInit, a scratch
// directory, and the texts and errors the interpreter reports.

#pragma once

#include "vscmTestUtil.h"

#include "kestrelMsg.h"
#include "vscmDump.h"
#include "vscmEval.h"
#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmMsg.h"
#include "vscmParse.h"
#include "vscmPrint.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxIni.h"
#include "qxPref.h"
#include "vsSearch.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// What the interpreter wrote through its output procedure, and the
// numbers of the errors reported on the error output, since the last
// clear.
inline std::string& vscmTestOutput() {
    static std::string text;
    return text;
}
inline std::vector<int>& vscmTestReported() {
    static std::vector<int> numbers;
    return numbers;
}

inline void vscmTestCollectOutput(const char* text) {
    vscmTestOutput() += text;
}

inline void vscmTestCollectError(qxErrStream*, qxErr* error) {
    for (qxErr* e = error; e != nullptr; e = e->next) vscmTestReported().push_back(e->number);
    qxErrDestroy(error);
}

// True when message number was reported.
inline bool vscmTestWasReported(int number) {
    for (int n : vscmTestReported()) {
        if (n == number) return true;
    }
    return false;
}

// What the plain reporter printed on the error file since the last
// start-up: the notes that bypass the error output.
inline FILE*& vscmTestErrorFile() {
    static FILE* file;
    return file;
}

// True when message number was printed on the error file.
inline bool vscmTestWasPrinted(int number) {
    FILE* file = vscmTestErrorFile();
    if (file == nullptr) return false;
    fflush(file);
    std::string text;
    char buffer[512];
    rewind(file);
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text.find(" " + std::to_string(number) + ": ") != std::string::npos;
}

// What start-up changes of the process and the shut-down gives back: the
// output procedure and the services of the parser and the loader.
inline vscmOutputProc& vscmTestOldOutput() {
    static vscmOutputProc old;
    return old;
}

// The directory of the test program, where the library and the message
// files lie.
inline void vscmTestFindProgram() {
    if (vsExeDir() != nullptr) return;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    vsSetexedir(self);
}

// A fresh scratch directory, removed with everything in it at the end.
struct vscmTestDir {
    fs::path path;
    vscmTestDir() {
        char tmpl[] = "/tmp/vscmStateTestXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~vscmTestDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline void vscmTestWrite(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string vscmTestSlurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Moves a file's modification time by seconds from now.
inline void vscmTestTouch(const std::string& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Gives a file the modification time of another.
inline void vscmTestSameTime(const std::string& path, const std::string& like) {
    struct stat info;
    stat(like.c_str(), &info);
    struct timespec times[2] = {info.st_mtim, info.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

/*
 * vscmTestInit --
 *     Starts the interpreter with vscmInit and the command line words
 *     after the program name; the output and the reported errors are
 *     collected, and the error file goes to a temporary file.
 * Results:
 *     The words vscmInit left, the program name first.
 */
inline std::vector<std::string> vscmTestInit(std::initializer_list<const char*> words) {
    vscmTestFindProgram();
    qxErrLogEnable(0);
    qxErrOutFuncV = vscmTestCollectError;
    vscmTestOldOutput() = vscmSetOutput(vscmTestCollectOutput);
    vscmTestOutput().clear();
    vscmTestReported().clear();
    std::vector<std::string> storage = {"vscmStateTest"};
    for (const char* w : words) storage.push_back(w);
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = int(storage.size());
    vscmInit(&argc, argv.data());
    vscmSetOutput(vscmTestCollectOutput);
    if (vscmTestErrorFile() != nullptr) fclose(vscmTestErrorFile());
    vscmTestErrorFile() = tmpfile();
    qxErrFileV = vscmTestErrorFile();
    return std::vector<std::string>(argv.begin(), argv.begin() + argc);
}

// Shuts the interpreter down and forgets its preferences and ini files.
inline void vscmTestShutdown() {
    vscmParseEndDumps();
    vscmParseReset();
    vscmTerminate();
    vscmSetOutput(vscmTestOldOutput());
    vscmParseLineProcV = nullptr;
    vscmLoadProcV = nullptr;
    if (qxPrefDB* db = qxPref_DBFind(&qxPref_RegistryV, VSCM_MSG_FILE, 0)) qxPrefDestroy(db);
    qxPref_IniForget();
    qxErrOutFuncV = qxErrReport;
    qxErrFileV = stderr;
}

// Every test of start-up and loading starts an interpreter without state
// files of its library and shuts it down.
class vscmState : public ::testing::Test {
protected:
    void SetUp() override { vscmTestInit({"-nostate"}); }
    void TearDown() override { vscmTestShutdown(); }
};

// Loads a file, collecting the output.
inline std::string vscmTestLoad(const std::string& path) {
    vscmTestOutput().clear();
    vscmLoad(path.c_str(), nullptr);
    return vscmTestOutput();
}

// Sets the preference "state".
inline void vscmTestState(int state) {
    qxWord value = state;
    vscmChangePreference(vscmPrefSTATE, &value);
}
