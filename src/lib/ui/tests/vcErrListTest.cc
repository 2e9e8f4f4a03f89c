// vcErrListTest.cc -- error lists without a display, on the error log a
// run writes of its own reports: the rows' texts, the placeholder of a
// missing or empty file, the pick kept across updates by the error's
// text, the pick notifications and the visit of an activated row.

#include "vcButnRow.h"
#include "vcErrList.h"
#include "vcLabel.h"
#include "vcPicklist.h"
#include "vcRegionFixture.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmParse.h"

#include "qxErrReport.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

static vcBrastile shellV;

class vcErrListTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcPicklistTestModules();
        vcLabelInit();
        vcStatusInit();
        vcErrListInit();
        char dir[] = "/tmp/vcErrListXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
        std::string cleanup = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(cleanup.c_str()), 0);
    }
    // The error log of reports made here: vcore 1331, an error of tool
    // "-", one of a tool without message numbers.  Its lines, read back.
    std::string writeLog() {
        setenv("QX_LOGDIR", folder.c_str(), 1);
        qxErrLogEnable(1);
        {
            vcReportCapture capture;
            qxErrReportBuild(nullptr, qxErrLocationRoutine("probe"), VCORE_MSG_FILE,
                             VCORE_CMDLINE_UNKNOWN, "frob");
            qxErrReport(nullptr, qxErrCreate2("-", qxErrSevWarning, "a line of its own"));
            qxErrReport(nullptr, qxErrCreate2("mytool", qxErrSevError, "no number here"));
        }
        std::string name = qxErrLogFileName() != nullptr ? qxErrLogFileName() : "";
        qxErrLogCloseFile();
        qxErrLogEnable(0);
        unsetenv("QX_LOGDIR");
        std::ifstream in(name);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void writeFile(const std::string& text) {
        std::ofstream(file()) << text;
    }
    std::string file() const { return folder + "/errors.err"; }
    // Makes error list "el" on the file named by the text and reads it
    // (creation shows the placeholder: the name is set after).
    static std::string make(const std::string& name) {
        std::string text = "r := vcRegion.Create1 (\"el\", vcErrList.fac, \"" + name +
                           "\", nil); el := vcRegion.Data (r, vcErrListVT); vcErrList.Update (el);";
        std::string shown = Script(text.c_str());
        return shown.substr(0, 1) == "E" ? shown : "ok";
    }
    static vcErrList* record() {
        qxWord word = 0;
        vscmGetTypespec(Global("el"), &word);
        return reinterpret_cast<vcErrList*>(word);
    }
    static int rows() {
        int n = 0;
        vcPicklistDimensions(record()->picklist, &n, nullptr);
        return n;
    }
    // The texts of row r's four cells, joined by "|".
    static std::string rowText(int r) {
        vcRegion* table = vcPicklist_CellShown(vcPicklist_Of(record()->picklist), r, 0);
        std::string shown;
        for (int c = 0; c < 4; c++) {
            vcRegion* cell = vcTableGet(table, 0, c);
            if (c > 0) shown += "|";
            if (c < 2) {
                char* text = reinterpret_cast<char*>(vcRegionGet(cell, qxStringVT));
                shown += text;
                qxStrFree(text);
            } else {
                shown += vcStatusText(cell);
            }
        }
        return shown;
    }
    // Activates the current row as Return does (the pick list's command
    // without an event).
    static void activate() {
        vscmSexp command = vscmParseLine("vcPicklist.dblclick;", nullptr);
        vscmGcGuard guard(&command);
        qxWord list = reinterpret_cast<qxWord>(vcPicklist_Of(record()->picklist)), none = 0;
        vscmFuncall2(command, nullptr, qxVoidVT, vcPicklistVT, &list, vcEventVT, &none);
    }
    static std::string pickedRows() {
        std::string shown;
        for (int r = 0; r < rows(); r++) {
            if (vcPicklistIsSet(record()->picklist, r)) shown += std::to_string(r);
        }
        return shown;
    }
    std::string folder;
};

TEST_F(vcErrListTest, RowsShowToolSeverityLocationAndMessage) {
    std::string log = writeLog();
    ASSERT_NE(log, "");
    writeFile(log);
    ASSERT_EQ(make(file()), "ok");
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(rowText(0), "vcore 1331|Error|in call to routine probe()|Unknown command: frob");
    EXPECT_EQ(rowText(1), "-|-||a line of its own");
    EXPECT_EQ(rowText(2), "mytool|Error||no number here");
    EXPECT_TRUE(vcRegionIsEnabled(record()->picklist));
    EXPECT_EQ(pickedRows(), "");
}

TEST_F(vcErrListTest, MissingEmptyOrErrorlessFileShowsOneDisabledPlaceholder) {
    writeFile("");
    std::ofstream(folder + "/text.err") << "no error here\n";
    for (std::string name : {folder + "/none.err", file(), std::string(""), folder + "/text.err"}) {
        ASSERT_EQ(make(name), "ok") << name;
        ASSERT_EQ(rows(), 1) << name;
        EXPECT_EQ(rowText(0), "||                |                                        ") << name;
        EXPECT_FALSE(vcRegionIsEnabled(record()->picklist)) << name;
        vcPicklistSetPick(record()->picklist, 0);
        EXPECT_EQ(pickedRows(), "") << name;
        EXPECT_EQ(record()->picked, nullptr) << name;
        Script("vcRegion.Destroy (r);");
    }
}

TEST_F(vcErrListTest, PickIsFoundAgainByTextAfterUpdate) {
    std::string log = writeLog();
    writeFile(log);
    ASSERT_EQ(make(file()), "ok");
    Script("function picked(e, on) note (list (qxErr.Text (e), on));"
           "trace = nil; vcErrList.Notify (el, picked);");
    vcPicklistSetPick(record()->picklist, 1);
    EXPECT_STREQ(qxErrText(record()->picked), "a line of its own");

    // Appended errors keep the row.
    writeFile(log + "late: Warning: appended\n");
    Script("vcErrList.Update (el);");
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(pickedRows(), "1");
    EXPECT_STREQ(qxErrText(record()->picked), "a line of its own");

    // An error before it moves it: the pick follows the text.
    writeFile("early: Warning: first\n" + log);
    Script("vcErrList.Update (el);");
    EXPECT_EQ(pickedRows(), "2");

    // Gone: nothing is picked, and the old error is dropped.
    std::string without = log.substr(0, log.find("-: ")) + log.substr(log.find("mytool"));
    writeFile(without);
    Script("vcErrList.Update (el);");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(pickedRows(), "");
    EXPECT_EQ(record()->picked, nullptr);
}

TEST_F(vcErrListTest, PickChangesNotifyWithTheRowsErrors) {
    writeFile(writeLog());
    ASSERT_EQ(make(file()), "ok");
    Script("function picked(e, on) note (list (qxErr.Text (e), on));"
           "trace = nil; vcErrList.Notify (el, picked);");
    vcPicklistSetPick(record()->picklist, 0);
    vcPicklistSetPick(record()->picklist, 1);
    EXPECT_EQ(Script("reverse (trace);"),
              "`((\"Unknown command: frob\" #<qxOnOffVT On>) (\"Unknown command: frob\" #<qxOnOffVT Off>) "
              "(\"a line of its own\" #<qxOnOffVT On>))");
}

TEST_F(vcErrListTest, ActivationVisitsWithTheListAndTheError) {
    writeFile(writeLog());
    ASSERT_EQ(make(file()), "ok");
    Script("visited := nil; function go(l, e) visited = list (l, qxErr.Text (e));"
           "vcErrList.set_visit_function (go);");
    vcPicklistSetPick(record()->picklist, 2);
    activate();
    EXPECT_EQ(Script("visited;"), "`(#<vcErrListVT ErrList> \"no number here\")");
}

// A visit that destroys the list runs to its end; nothing is touched after.
TEST_F(vcErrListTest, VisitMayDestroyTheList) {
    writeFile(writeLog());
    ASSERT_EQ(make(file()), "ok");
    Script("function gone(l, e) vcRegion.Destroy (r);"
           "vcErrList.set_visit_function (gone);");
    vcPicklistSetPick(record()->picklist, 0);
    EXPECT_EQ(FailureOf(activate), "");
    EXPECT_EQ(Script("vcRegion.Destroyed (r);"), "TRUE");
}

TEST_F(vcErrListTest, NotifierMayDestroyTheList) {
    writeFile(writeLog());
    ASSERT_EQ(make(file()), "ok");
    Script("function gone(e, on) vcRegion.Destroy (r); vcErrList.Notify (el, gone);");
    vcPicklistSetPick(record()->picklist, 0);
    EXPECT_EQ(Script("vcRegion.Destroyed (r);"), "TRUE");

    // During an update: the pick found again destroys the list.
    ASSERT_EQ(make(file()), "ok");
    vcPicklistSetPick(record()->picklist, 1);
    Script("vcErrList.Notify (el, gone);");
    EXPECT_EQ(Script("vcErrList.Update (el); vcRegion.Destroyed (r);"), "TRUE");
}

TEST_F(vcErrListTest, LastVisitedKeepsItsOwnReference) {
    writeFile(writeLog());
    ASSERT_EQ(make(file()), "ok");
    EXPECT_EQ(Script("vcErrList.last_visited (el);"), "nil");
    Script("vcErrList.set_last_visited (el, qxErr.Create2 (\"t\", qxErr.StringToSeverity (\"Error\"), \"seen\"));");
    vscmGc(0);
    EXPECT_EQ(Script("qxErr.Text (vcErrList.last_visited (el));"), "\"seen\"");
    EXPECT_EQ(Script("vcErrList.region (el) == r;"), "TRUE");
}
