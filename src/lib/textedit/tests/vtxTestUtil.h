// vtxTestUtil.h -- editors for the editor's tests: made from text through a
// file in a per-run directory, shown as text, and the messages they report.

#pragma once

#include "vtx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

class vtxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An editor holding the text (read from a file of this run).
    vtx* Make(const std::string& text);
    // A file of this run's directory holding the bytes.
    std::string File(const std::string& name, const std::string& bytes);
    std::string Slurp(const std::string& path);
    // Everything reported since the last call.
    std::string Reported();

    std::filesystem::path dir;
    FILE* capture = nullptr;
    FILE* savedErrFile = nullptr;
    std::vector<vtx*> editors;
};

// The text of an editor: its lines joined by newlines.
std::string Text(vtx* e);
// The line with a 1-based number.
vtxLine* LineAt(vtx* e, long number);
