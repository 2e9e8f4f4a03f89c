// vgDriveUtil.h -- runs vgdrive as a child on the test's X server: commands
// go to its standard input, its lines are awaited under a time limit.

#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

struct vgDrive {
    pid_t pid = -1;
    int to = -1;                    // the driver's standard input
    int from = -1;                  // its standard output
    std::string pending;            // read, not yet split into lines
    std::vector<std::string> seen;  // every line read so far
    bool eof = false;               // the driver closed its output

    // Starts vgdrive with the arguments and the environment changes
    // ("NAME=value"), and waits for its "ready".
    explicit vgDrive(const std::vector<std::string>& args = {},
                     const std::vector<std::string>& env = {});
    ~vgDrive();

    void send(const std::string& line);

    // The next line, or "" when none came within ms milliseconds.  The
    // limits are generous: a loaded machine can take seconds to start a
    // window, and only a line that never comes waits the whole time.
    std::string next(int ms = 30000);

    // Reads lines until one equals line (or begins with it, for prefix);
    // false when none came in time.  The lines passed over are in skipped.
    bool expect(const std::string& line, int ms = 30000, bool prefix = false,
                std::vector<std::string>* skipped = nullptr);

    // Sends a command and returns the first line that begins with head
    // ("(none)" when none came within ms milliseconds).
    std::string ask(const std::string& command, const std::string& head, int ms = 30000);

    // The window id of a named window of the driver.
    unsigned long xid(const std::string& name);

    // Waits for the driver's end; its exit status, -1 on time-out.
    int wait(int ms = 5000);
};

// Runs a program found along PATH (or a path); its standard output.
std::string vgRun(const std::vector<std::string>& argv, int* status = nullptr);

// The path of a built program in build/bin.
std::string vgBin(const std::string& name);

// A fresh directory for this test; removed by the caller's choice.
std::string vgTempDir();

// Runs a bash script on an X server of its own started by qxxrun with the
// options; $D is the driver.  Standard error joins standard output.
std::string vgOnServer(const std::vector<std::string>& options, const std::string& script);
