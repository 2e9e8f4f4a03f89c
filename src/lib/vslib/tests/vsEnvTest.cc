// The environment: setting, replacing and removing variables, reading them.

#include "vsEnv.h"

#include "qxTestProbe.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

extern char** environ;

// Entries of the environment for name.
static int entriesOf(const char* name) {
    size_t n = strlen(name);
    int count = 0;
    for (char** e = environ; *e != nullptr; e++) count += strncmp(*e, name, n) == 0 && (*e)[n] == '=';
    return count;
}

QX_PROBE(vsEnvPutenv) {
    // QX_TEST_INHERITED comes from the parent: removing it must work too.
    VS_PEQ(entriesOf("QX_TEST_INHERITED"), 1);
    VS_PEQ(vsPutenv("QX_TEST_INHERITED", nullptr), vsOk);
    VS_PEQ(entriesOf("QX_TEST_INHERITED"), 0);
    VS_PCHECK(getenv("QX_TEST_INHERITED") == nullptr);

    VS_PEQ(vsPutenv("QX_TEST_A", "one"), vsOk);
    VS_PEQS(getenv("QX_TEST_A"), "one");
    VS_PEQ(vsPutenv("QX_TEST_A", "two"), vsOk);
    VS_PEQS(getenv("QX_TEST_A"), "two");
    VS_PEQ(entriesOf("QX_TEST_A"), 1);
    VS_PEQ(vsPutenv("QX_TEST_A", ""), vsOk);
    VS_PEQS(getenv("QX_TEST_A"), "");
    VS_PEQ(vsPutenv("QX_TEST_A", nullptr), vsOk);
    VS_PEQ(entriesOf("QX_TEST_A"), 0);
    VS_PEQ(vsPutenv("QX_TEST_A", "back"), vsOk);
    VS_PEQS(getenv("QX_TEST_A"), "back");

    // A variable set behind the library's back is replaced, not doubled.
    setenv("QX_TEST_B", "system", 1);
    VS_PEQ(vsPutenv("QX_TEST_B", "mine"), vsOk);
    VS_PEQ(entriesOf("QX_TEST_B"), 1);
    VS_PEQS(getenv("QX_TEST_B"), "mine");
    // A name that shares a prefix is left alone.
    setenv("QX_TEST_BB", "other", 1);
    VS_PEQ(vsPutenv("QX_TEST_B", nullptr), vsOk);
    VS_PEQS(getenv("QX_TEST_BB"), "other");

    VS_PEQ(vsPutenv("A=B", "x"), vsBadPath);
    VS_PCHECK(getenv("A") == nullptr);
    VS_PEQ(vsPutenv("", "x"), vsBadPath);
    VS_PEQ(vsPutenv(nullptr, "x"), vsBadPath);

    char buf[VS_TRNLOG_MAX + 1];
    VS_PEQ(vsTrnlog("QX_TEST_A", buf), vsOk);
    VS_PEQS(buf, "back");
    VS_PEQ(vsTrnlog("QX_TEST_NONE", buf), vsNotFound);
    std::string huge(5000, 'h');
    VS_PEQ(vsPutenv("QX_TEST_HUGE", huge.c_str()), vsOk);
    VS_PEQ(vsTrnlog("QX_TEST_HUGE", buf), vsOk);
    VS_PEQ(strlen(buf), VS_TRNLOG_MAX);
    return 0;
}

TEST(vsEnv, PutenvAndTrnlog) {
    VS_EXPECT_PROBE("vsEnvPutenv", {{"QX_TEST_INHERITED=yes"}});
}
