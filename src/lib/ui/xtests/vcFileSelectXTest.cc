// File selectors on a real X server, over a tree the fixture makes in a
// scratch folder: the lists as read (filters, shortcuts, exclusions,
// fixed directories, placeholders, a directory gone), the selected path
// and its failures, picking by name, change notifiers, and the headings'
// focus display.

#include <gtest/gtest.h>

#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcFileSelect.h"
#include "vcLabel.h"
#include "vcNotify.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmEnv.h"
#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxMsg.h"
#include "qxStr.h"
#include "qxType.h"
#include "vsPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The shell handed to start in SetUp; one object serves every case of the single test below.
vcBrastile shellV;

// One preference given to a new selector.
struct Pref {
    // Turned into a script symbol, so it must name a preference the selector knows.
    const char* name;
    // Tells vscmTypespecConsCopy how to copy value into a script cell: a string or array is read
    // through the pointer in value, a number or flag is the word itself.
    qxTypespec* ts;
    qxWord value;
};

// Paths told to the change notifiers, in call order; cleared in SetUp and again before each case,
// so a case sees only its own calls.
std::vector<std::string> heardV;
// The second word is the new path as a C string; it is copied into a std::string, so the record
// holds its own text.
void heard(qxWord, qxWord path, qxWord, qxWord) {
    heardV.push_back(reinterpret_cast<const char*>(path));
}

// A notifier that destroys the selector it hears from.
void destroyer(qxWord region, qxWord, qxWord, qxWord) {
    // Pushed before the destroy, so a case can tell this notifier ran even though no notifier
    // after it is reached.
    heardV.push_back("destroy");
    vcRegionDestroy(reinterpret_cast<vcRegion*>(region));
}

void mkdirOk(const std::string& path) {
    // An ASSERT in a void helper returns only from the helper, not from the test; the streamed
    // path says which directory failed.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}
void touch(const std::string& path) {
    // Every file holds the same text; the cases look only at names.
    std::ofstream(path) << "x\n";
}

struct vcFileSelectX : vcUiX {
    std::string root;       // the tree: a.c b.c b.txt x.o y.o sub/ x.c/ empty/ home/
    // root + "/home", which SetUp puts in HOME, so "<Home>" and a leading "~" both point into the
    // tree.
    std::string home;
    std::string savedHome;
    // With savedHome, lets TearDown set HOME back when it existed and unset it otherwise.
    bool hadHome = false;
    // An extra reference to each selector made, so TearDown can free it even after a case has
    // destroyed it.
    std::vector<vcRegion*> made;
    // Each shown window, held through vcWinCopy for the same reason.
    std::vector<vcWindow*> windows;

    void SetUp() override {
        start(&shellV, "vcFileSelectXTest");
        vcPicklistTestModules();
        vcLabelInit();
        vcCmdlineInit();
        vcFileSelectInit();
        open();
        heardV.clear();
        // mkdtemp rewrites the six X's in place, so the template must be a writable array; on
        // success tmpl is the new folder's path.
        char tmpl[] = "/tmp/vcFileSelectXTest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char* f : {"a.c", "b.c", "b.txt", "x.o", "y.o"}) touch(root + "/" + f);
        // x.c is a directory whose name matches "*.c", which the traverse_matching_dirs and
        // select_type cases rely on.
        for (const char* d : {"sub", "x.c", "empty", "home"}) mkdirOk(root + "/" + d);
        touch(root + "/sub/b.txt");
        home = root + "/home";
        if (const char* h = getenv("HOME")) {
            hadHome = true;
            savedHome = h;
        }
        // Every case starts with HOME at the tree's home; a case that changes it sets it back
        // before it ends.
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        // Windows go before regions; each is destroyed only if still alive, then the copy from
        // show is freed.
        for (vcWindow* w : windows) {
            if (vcWinIsAlive(w)) vcWinDestroy(w, nullptr);
            vcWinFree(w);
        }
        for (vcRegion* r : made) {
            // The destroyer case destroys its selector itself, so only regions still standing are
            // destroyed here; the copy from make is freed either way.
            if (!vcRegionDestroyed(r)) vcRegionDestroy(r);
            vcRegionFree(r);
        }
        close();
        if (hadHome) {
            setenv("HOME", savedHome.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        // The whole scratch tree goes, including folders the cases made; a non-zero exit fails the
        // test.
        std::string cmd = "rm -rf '" + root + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    // A selector on initial with the preferences (null on failure, which
    // the test reads through FailureText).
    vcRegion* make(const std::string& initial, const std::vector<Pref>& prefs = {}) {
        // Each pair (symbol . value) is consed onto the front, so the script list ends in the
        // reverse order of prefs.
        vscmGcVar list;
        for (const Pref& p : prefs) {
            // A local copy, because vscmTypespecConsCopy takes the word by pointer.
            qxWord w = p.value;
            vscmGcVar cell(vscmTypespecConsCopy(p.ts, &w));
            list.v = vscmCons(vscmCons(vscmStringToSymbol(p.name), cell.v), list.v);
        }
        // The initial path goes in as a string word pointing at the caller's std::string, which
        // lives through the create call.
        qxWord value = reinterpret_cast<qxWord>(initial.c_str());
        vcRegion* r = vcRegionCreate1("fs", vcFileSelectFacV, qxStringVT, &value, list.v);
        made.push_back(vcRegionCopy(r));
        return r;
    }
    vcWindow* show(vcRegion* r) {
        vcWindow* w = vcWinCopy(showPlain(r));
        windows.push_back(w);
        return w;
    }
    void sync() { vcXSync(d); }
    // vcRegionData reports whether the region holds a record of this type and leaves the record in
    // qxTypeReturnDataV, which is read straight after; a region of another kind fails the EXPECT.
    static vcFileSelect* rec(vcRegion* r) {
        EXPECT_TRUE(vcRegionData(r, vcFileSelectVT));
        return reinterpret_cast<vcFileSelect*>(qxTypeReturnDataV);
    }
    // The labels of a list's cells, in order.
    static std::vector<std::string> labels(vcRegion* list) {
        std::vector<std::string> out;
        if (list == nullptr) return out;
        // Cells are walked row by row: with 3 columns, cell 4 is row 1, column 1.
        int rows = 0, columns = 0;
        vcPicklistDimensions(list, &rows, &columns);
        for (int i = 0; i < rows * columns; i++) {
            const char* label = nullptr;
            qxTypespec* ts = nullptr;
            qxWord value = 0;
            vcPicklistGet(list, i / columns, i % columns, &label, &ts, &value);
            // A cell with no typespec is empty, so blank cells filling out the last row are left
            // out; a typed cell with a null label counts as "".
            if (ts != nullptr) out.push_back(label != nullptr ? label : "");
        }
        return out;
    }
    // The selected path, or "E:" and the failure's text.
    static std::string get(vcRegion* r) {
        std::string got;
        // The read runs inside FailureText, so a failing vcRegionGet comes back as its text; a
        // null path shows as "(null)".
        std::string error = FailureText([&] {
            char* path = reinterpret_cast<char*>(vcRegionGet(r, qxStringVT));
            got = path != nullptr ? path : "(null)";
            qxStrFree(path);
        });
        return error.empty() ? got : "E:" + error;
    }
    static std::string message(int number) {
        std::string s = qxMsgStatic(vcZbMsgFile(), number);
        // The first three characters of the message text are dropped; the cases compare against
        // the rest.
        return s.substr(3);
    }
    // Runs a script function of a facility with typed arguments.
    static void call(vcFacility* fac, const char* name, std::vector<qxTypespec*> types,
                     std::vector<qxWord> words) {
        // The function is the car of the binding found for name in the facility's environment;
        // types.size() is the argument count, so words must be at least as long.
        vscmSexp fn = vscmCar(vscmEnvlookup(vscmStringToSymbol(name), vcFacEnv(fac)));
        vscmFuncall(fn, nullptr, qxVoidVT, int(types.size()), types.data(), words.data());
    }
    static void setFilename(vcFileSelect* fs, const char* name) {
        call(vcFileSelectFacV, "SetFilename", {vcFileSelectVT, qxStringVT},
             {reinterpret_cast<qxWord>(fs), reinterpret_cast<qxWord>(name)});
    }
    static void reset(vcFileSelect* fs) {
        call(vcFileSelectFacV, "Reset", {vcFileSelectVT}, {reinterpret_cast<qxWord>(fs)});
    }
    // The list's double-click command on its picked cell.
    static void activate(vcRegion* list) {
        // The event word is 0; the command acts on the list's current pick.
        call(vcPicklistFacV, "dblclick", {vcPicklistVT, vcEventVT},
             {reinterpret_cast<qxWord>(vcPicklist_Of(list)), 0});
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

char** strArray(std::vector<const char*> items) {
    // The null end is appended, then the array is copied; the caller frees the copy with
    // qxTypeStrArrayFree.
    items.push_back(nullptr);
    return qxTypeStrArrayCopy(const_cast<char**>(items.data()));
}

// Each row: a selector made and looked at; the checks say what it shows.
TEST_F(vcFileSelectX, SelectorsOfATree) {
    const std::string longName(300, 'n');
    struct Case {
        const char* what;
        std::function<void(vcFileSelectX&)> run;
    };
    const Case cases[] = {
        {"both column counts 0 fail", [](vcFileSelectX& t) {
             EXPECT_EQ(FailureText([&] {
                           // With both counts at 0 the selector is not made; the whole failure
                           // text is compared.
                           t.make(t.root + "/", {{"file_columns", qxUnsignedIntVT, 0},
                                                 {"dir_columns", qxUnsignedIntVT, 0}});
                       }),
                       "vcFileSelect: dir_columns and file_columns cannot both be 0");
         }},
        {"default lists, focus on the files, the value needs a name", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/");
             t.show(r);
             vcFileSelect* fs = rec(r);
             // Files come sorted by name; the directory list starts with "<Home>" and "<Up>", then
             // the subdirectories sorted.
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"a.c", "b.c", "b.txt", "x.o", "y.o"}));
             EXPECT_EQ(labels(fs->dirsList),
                       (std::vector<std::string>{"<Home>", "<Up>", "empty", "home", "sub", "x.c"}));
             EXPECT_EQ(vcRegionGetFocus(r), fs->fileList);
             EXPECT_EQ(std::string(vcCmdlineGet(fs->pathField)), t.root + "/");
             // The path field holds only the directory with its trailing /, so reading the value
             // without a name fails.
             EXPECT_EQ(get(r), "E:File name not specified");
             // vcFileSelectGetPath hands back a string the caller frees with qxStrFree; the
             // unique_ptr does that at scope end.
             std::unique_ptr<char, void (*)(char*)> path(vcFileSelectGetPath(r), [](char* p) { qxStrFree(p); });
             EXPECT_EQ(std::string(path.get()), t.root + "/");
         }},
        {"file_columns 0: the value is the directory", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/sub/b.txt", {{"file_columns", qxUnsignedIntVT, 0}});
             vcFileSelect* fs = rec(r);
             EXPECT_EQ(fs->nameField, nullptr);
             EXPECT_EQ(fs->fileList, nullptr);
             // With no file list the name b.txt is dropped and the value is the directory,
             // trailing / kept.
             EXPECT_EQ(get(r), t.root + "/sub/");
             EXPECT_EQ(vcRegionGetFocus(r), fs->dirsList);
         }},
        {"dir_columns 0: the name is under the directory read", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/sub/b.txt", {{"dir_columns", qxUnsignedIntVT, 0}});
             vcFileSelect* fs = rec(r);
             EXPECT_EQ(fs->pathField, nullptr);
             // With no directory list there is no path field, so vcFileSelectGetPath has nothing
             // to give and returns null.
             EXPECT_EQ(vcFileSelectGetPath(r), nullptr);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"b.txt"}));
             EXPECT_EQ(get(r), t.root + "/sub/b.txt");
         }},
        {"a name beginning with / or ~ ignores the directory", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/sub/", {{"filter", qxStringVT, qxWord("sub/*")}});
             vcFileSelect* fs = rec(r);
             vcCmdlineSetDefault(fs->nameField, "/etc/hosts");
             EXPECT_EQ(get(r), "/etc/hosts");
             vcCmdlineSetDefault(fs->nameField, "~/notes");
             EXPECT_EQ(get(r), t.home + "/notes");
             vcCmdlineSetDefault(fs->nameField, "n");
             // A relative name is joined under the filter's directory part as well: root/sub/ plus
             // sub/ plus n gives root/sub/sub/n.
             EXPECT_EQ(get(r), t.root + "/sub/sub/n");
         }},
        {"an empty directory: <no files>, disabled, focus on the name", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/empty/");
             t.show(r);
             vcFileSelect* fs = rec(r);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"<no files>"}));
             EXPECT_FALSE(vcRegionIsEnabled(fs->fileList));
             // Besides the placeholder text and the disabled list, the record carries this flag,
             // and focus skips to the name field.
             EXPECT_TRUE(fs->flags & vcFileSelectFilesEmpty);
             EXPECT_EQ(vcRegionGetFocus(r), fs->nameField);
             EXPECT_EQ(labels(fs->dirsList), (std::vector<std::string>{"<Home>", "<Up>"}));
         }},
        {"traverse_matching_dirs off hides x.c under *.c, on lists it", [](vcFileSelectX& t) {
             for (int traverse : {0, 1}) {
                 vcRegion* r = t.make(t.root + "/", {{"filter", qxStringVT, qxWord("*.c")},
                                                     {"traverse_matching_dirs", qxTrueFalseVT, qxWord(traverse)}});
                 vcFileSelect* fs = rec(r);
                 EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"a.c", "b.c"}));
                 // x.c is a directory matching "*.c": it is listed only when traverse is 1, while
                 // sub is listed either way.
                 EXPECT_EQ(has(labels(fs->dirsList), "x.c"), traverse == 1) << traverse;
                 EXPECT_TRUE(has(labels(fs->dirsList), "sub"));
             }
         }},
        {"select_type Directories and Both", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/", {{"select_type", vcFileSelectStyleVT, vcFileSelectDirectories},
                                                 {"filter", qxStringVT, qxWord("*.c")}});
             // With Directories the file list shows only directories matching the filter; with
             // Both it shows matching files and directories together.
             EXPECT_EQ(labels(rec(r)->fileList), (std::vector<std::string>{"x.c"}));
             r = t.make(t.root + "/", {{"select_type", vcFileSelectStyleVT, vcFileSelectBoth},
                                       {"filter", qxStringVT, qxWord("*.c")}});
             EXPECT_EQ(labels(rec(r)->fileList), (std::vector<std::string>{"a.c", "b.c", "x.c"}));
         }},
        {"at the root there is no <Up>", [](vcFileSelectX& t) {
             vcRegion* r = t.make("/", {{"file_columns", qxUnsignedIntVT, 0}});
             std::vector<std::string> dirs = labels(rec(r)->dirsList);
             ASSERT_GE(dirs.size(), 1u);
             EXPECT_EQ(dirs[0], "<Home>");
             EXPECT_FALSE(has(dirs, "<Up>"));
             EXPECT_EQ(get(r), "/");
         }},
        {"without HOME there is no <Home>; a relative HOME is made absolute", [](vcFileSelectX& t) {
             // With HOME unset, the directory list has no "<Home>" entry.
             unsetenv("HOME");
             vcRegion* r = t.make(t.root + "/empty/");
             EXPECT_EQ(labels(rec(r)->dirsList), (std::vector<std::string>{"<Up>"}));
             // A relative HOME is resolved against the working folder; vs_ForgetCwd follows each
             // chdir, before any path is resolved anew.
             ASSERT_EQ(chdir(t.root.c_str()), 0);
             vs_ForgetCwd();
             setenv("HOME", "home", 1);
             r = t.make(t.root + "/empty/");
             vcRegion* dirs = rec(r)->dirsList;
             const char* label = nullptr;
             qxTypespec* ts = nullptr;
             qxWord value = 0;
             vcPicklistGet(dirs, 0, 0, &label, &ts, &value);
             EXPECT_EQ(std::string(label), "<Home>");
             // "home" under root gives t.home with a trailing /.
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)), t.home + "/");
             // The working folder and HOME are set back, because every later case shares this
             // process.
             ASSERT_EQ(chdir("/"), 0);
             vs_ForgetCwd();
             setenv("HOME", t.home.c_str(), 1);
         }},
        {"read_now off: placeholders; picking the files entry reads", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/", {{"read_now", qxTrueFalseVT, 0}});
             t.show(r);
             vcFileSelect* fs = rec(r);
             // The placeholders are message texts, compared without their first three characters.
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{message(VCORE_FILESEL_READ_FILES)}));
             EXPECT_EQ(labels(fs->dirsList),
                       (std::vector<std::string>{"<Home>", "<Up>", message(VCORE_FILESEL_READ_DIRS)}));
             // Picking the placeholder at row 0 reads both lists, so real names replace it.
             vcPicklistSetPick(fs->fileList, 0);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"a.c", "b.c", "b.txt", "x.o", "y.o"}));
             EXPECT_TRUE(has(labels(fs->dirsList), "sub"));
         }},
        {"exclude leaves entries out of both lists", [](vcFileSelectX& t) {
             char** patterns = strArray({"*.o", "su*"});
             vcRegion* r = t.make(t.root + "/", {{"exclude", qxStrArrayVT, qxWord(patterns)}});
             qxTypeStrArrayFree(patterns);
             vcFileSelect* fs = rec(r);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"a.c", "b.c", "b.txt"}));
             EXPECT_FALSE(has(labels(fs->dirsList), "sub"));
             char** others = strArray({"b*"});
             // The new patterns replace the old ones: x.o, y.o and sub come back, and the b* files
             // leave.
             vcFileSelectSetExclude(r, others);
             qxTypeStrArrayFree(others);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"a.c", "x.o", "y.o"}));
             EXPECT_TRUE(has(labels(fs->dirsList), "sub"));
         }},
        {"dirlist replaces the subdirectories; a bad entry fails", [](vcFileSelectX& t) {
             std::string sub = t.root + "/sub", empty = t.root + "/empty/";
             char** dirs = strArray({sub.c_str(), empty.c_str()});
             vcRegion* r = t.make(t.root + "/", {{"dirlist", qxStrArrayVT, qxWord(dirs)}});
             qxTypeStrArrayFree(dirs);
             // A dirlist entry is shown as given, with a trailing / added where it had none.
             EXPECT_EQ(labels(rec(r)->dirsList), (std::vector<std::string>{sub + "/", empty}));
             std::string bad = "/" + std::string(300, 'd');
             char** worse = strArray({bad.c_str()});
             // A 300-character path component fails creation, and the text names the path.
             EXPECT_EQ(FailureText([&] { t.make(t.root + "/", {{"dirlist", qxStrArrayVT, qxWord(worse)}}); }),
                       "Invalid pathname -- " + bad);
             qxTypeStrArrayFree(worse);
         }},
        {"SetFilename picks the file of that name or clears the pick", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/");
             vcFileSelect* fs = rec(r);
             vcFileSelectCallOnChange(r, heard, 0);
             setFilename(fs, "b.c");
             // b.c is cell 1 of a.c, b.c, b.txt, x.o, y.o.
             EXPECT_TRUE(vcPicklistIsSet(fs->fileList, 1));
             EXPECT_EQ(heardV, (std::vector<std::string>{t.root + "/b.c"}));
             // An unknown name clears the pick but is still taken as the value; the notifier is
             // told again, making two calls.
             setFilename(fs, "nothing.here");
             EXPECT_FALSE(vcPicklistIsSet(fs->fileList, 1));
             EXPECT_EQ(get(r), t.root + "/nothing.here");
             EXPECT_EQ(heardV.size(), 2u);
         }},
        {"a directory removed before a read shows <no files>", [](vcFileSelectX& t) {
             std::string gone = t.root + "/gone";
             mkdirOk(gone);
             for (const char* f : {"1", "2", "3", "4"}) touch(gone + "/" + f);
             vcRegion* r = t.make(gone + "/");
             vcFileSelect* fs = rec(r);
             EXPECT_EQ(labels(fs->fileList).size(), 4u);
             std::string cmd = "rm -rf '" + gone + "'";
             ASSERT_EQ(system(cmd.c_str()), 0);
             // Reset rereads a directory that no longer exists: the file list shows "<no files>"
             // and the directory list keeps only "<Home>" and "<Up>".
             reset(fs);
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"<no files>"}));
             EXPECT_EQ(labels(fs->dirsList), (std::vector<std::string>{"<Home>", "<Up>"}));
             int rows = 0, columns = 0;
             vcPicklistDimensions(fs->dirsList, &rows, &columns);
             // The picklist shrinks to two cells, so no cells from the earlier read remain.
             EXPECT_EQ(rows * columns, 2);
         }},
        {"300 characters: never cut, the texts of the failures", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/");
             vcFileSelect* fs = rec(r);
             std::string longDir = t.root + "/" + std::string(300, 'd');
             // A 300-character component fails SetPath, and the path field keeps its old value.
             EXPECT_EQ(FailureText([&] { vcFileSelectSetPath(r, longDir.c_str()); }), "vsParse error");
             EXPECT_EQ(std::string(vcCmdlineGet(fs->pathField)), t.root + "/");
             vcCmdlineSetDefault(fs->nameField, std::string(300, 'n').c_str());
             // The name field keeps all 300 characters; only the value fails.
             EXPECT_EQ(std::string(vcCmdlineGet(fs->nameField)).size(), 300u);
             EXPECT_EQ(get(r), "E:Error absolutifying pathname");
             EXPECT_EQ(FailureText([&] { t.make(longDir); }), "vsParse error");
         }},
        {"SetPath: absolute with a trailing /, read, told once", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/b.c");
             vcFileSelect* fs = rec(r);
             vcFileSelectCallOnChange(r, heard, 0);
             ASSERT_EQ(chdir(t.root.c_str()), 0);
             vs_ForgetCwd();
             // A relative path is resolved against the working folder and normalised: sub/../sub
             // becomes root/sub/. The name b.c is kept, so the notifier is told root/sub/b.c, and
             // only once.
             vcFileSelectSetPath(r, "sub/../sub");
             ASSERT_EQ(chdir("/"), 0);
             vs_ForgetCwd();
             EXPECT_EQ(std::string(vcCmdlineGet(fs->pathField)), t.root + "/sub/");
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"b.txt"}));
             EXPECT_EQ(heardV, (std::vector<std::string>{t.root + "/sub/b.c"}));
         }},
        {"a notifier that destroys the selector ends the change", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/a.c");
             // The destroyer is registered before heard; only "destroy" is recorded, so after the
             // destroy no further notifier runs.
             vcFileSelectCallOnChange(r, destroyer, reinterpret_cast<qxWord>(r));
             vcFileSelectCallOnChange(r, heard, 0);
             vcFileSelectSetPath(r, (t.root + "/sub").c_str());
             EXPECT_TRUE(vcRegionDestroyed(r));
             EXPECT_EQ(heardV, (std::vector<std::string>{"destroy"}));
         }},
        {"entering a directory from the list", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/a.c");
             vcFileSelect* fs = rec(r);
             vcFileSelectCallOnChange(r, heard, 0);
             // Cell 4 of <Home>, <Up>, empty, home, sub, x.c is sub.
             vcPicklistSetPick(fs->dirsList, 4);   // sub
             activate(fs->dirsList);
             EXPECT_EQ(std::string(vcCmdlineGet(fs->pathField)), t.root + "/sub/");
             EXPECT_EQ(labels(fs->fileList), (std::vector<std::string>{"b.txt"}));
             // Entering sub keeps the name a.c, so the notifier is told the joined path.
             EXPECT_EQ(heardV, (std::vector<std::string>{t.root + "/sub/a.c"}));
         }},
        {"the heading of the focused list is in font 5", [](vcFileSelectX& t) {
             vcRegion* r = t.make(t.root + "/");
             t.show(r);
             vcFileSelect* fs = rec(r);
             // Heading row 0: column 0 heads the directory list, column 1 the file list.
             vcRegion* dirsHeading = vcTableGet(fs->lists, 0, 0);
             vcRegion* filesHeading = vcTableGet(fs->lists, 0, 1);
             // Only the heading of the list with focus is in font 5; the other is in font 1.
             EXPECT_EQ(vcRegionGetFont(filesHeading), 5);
             EXPECT_EQ(vcRegionGetFont(dirsHeading), 1);
             vcRegionSetFocus(r, fs->dirsList);
             EXPECT_EQ(vcRegionGetFont(filesHeading), 1);
             EXPECT_EQ(vcRegionGetFont(dirsHeading), 5);
             vcRegionSetFocus(r, fs->nameField);
             // With focus on the name field, neither list is focused, so neither heading is in
             // font 5.
             EXPECT_EQ(vcRegionGetFont(dirsHeading), 1);
             const char* shot = getenv("VCFILESELECT_SCREENSHOT");
             if (shot != nullptr) {
                 // When the screenshot is asked for, the display is synced first, so pending
                 // drawing reaches the server before the capture.
                 t.sync();
                 vcXScreenshot(shot);
             }
         }},
    };
    // All cases share one fixture: the tree, HOME and every selector and window made stay until
    // TearDown, so a case must undo any process state it changes.
    for (const Case& c : cases) {
        // Failures inside the case are labelled with its what text.
        SCOPED_TRACE(c.what);
        heardV.clear();
        c.run(*this);
    }
}

}  // namespace
