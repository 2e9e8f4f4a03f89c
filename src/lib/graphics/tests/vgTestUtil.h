// vgTestUtil.h -- helpers of the geometry tests: catching an ordinary
// failure, and the message files beside the test program.

#pragma once

#include "qxEx.h"

#include <gtest/gtest.h>

#include <string>

// The ordinary failure fn throws: its message number and text ("" and -1
// when it throws none).
struct vgTestFailure {
    int number = -1;
    std::string tool, text;
};

template <class Fn>
vgTestFailure vgTestFail(Fn&& fn) {
    vgTestFailure f;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        if (qxExErrV != nullptr) {
            f.number = qxExErrV->number;
            f.tool = qxExErrV->tool != nullptr ? qxExErrV->tool : "";
            f.text = qxExErrV->text != nullptr ? qxExErrV->text : "";
        }
        qxExDispose();
    });
    return f;
}

// Points the search path at the test program's directory, where the
// message files are built.
void vgTestUseBinDir();
