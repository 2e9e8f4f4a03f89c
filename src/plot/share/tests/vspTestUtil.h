// vspTestUtil.h -- helpers of the plot set-up tests: the message file and
// word tables, captured error output, and descriptions read from texts.

#pragma once

#include "vspBeside.h"
#include "vspDevFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Opens "vspmsg" beside the test program and builds the word tables (once).
void vspTestWords();

// One reported error: its message number and text.
struct vspTestMsg {
    int number;
    std::string text;
};

// Captures the error output while it lives.
class vspTestCapture {
public:
    vspTestCapture();
    ~vspTestCapture();
    std::vector<int> numbers() const;
    std::vector<vspTestMsg> msgs;
};

// Reads text as a description into dev.
void vspTestRead(vspDevInfo* dev, const std::string& text);
