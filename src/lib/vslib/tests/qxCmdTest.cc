// Pulling flags out of an argument vector.

#include "qxCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// An argument vector over copies of the words, with the free slot after
// the last word set to a marker so that writes to it show.
struct Argv {
    // The words are copied into strings the struct owns, so the routines get writable char
    // pointers that live as long as the Argv.
    std::vector<std::string> store;
    std::vector<char*> v;
    int argc;
    static inline char marker[] = "MARK";
    Argv(std::initializer_list<const char*> words) {
        for (const char* w : words) store.emplace_back(w);
        // The pointers are taken only after every string is in store, so growing store cannot move
        // a string out from under a pointer already in v.
        for (auto& s : store) v.push_back(s.data());
        // v holds one slot more than there are words, so v[argc] is always in bounds. qxCmdFlag
        // writes null there after a take, which the marker makes visible.
        v.push_back(marker);
        argc = int(store.size());
    }
    std::vector<std::string> live() const { return {v.begin(), v.begin() + argc}; }
    // Everything but the marker. For qxCmdParse and qxCmdParse1 this is every original word, since
    // they keep taken words behind the live ones.
    std::vector<std::string> all() const { return {v.begin(), v.begin() + long(store.size())}; }
};

// Case three takes the value word as it is, even though it looks like a flag. In case four "-V"
// matches "-v" without regard to case and only the first of the two goes. In case five n is 1 and
// take is 1, so index 0 is matched and argc drops to 0.
TEST(qxCmd, FlagTable) {
    struct Case {
        std::initializer_list<const char*> words;
        const char* flag;
        int takesValue;
        const char* result;   // null: absent
        std::vector<std::string> left;
    } cases[] = {
        {{"prog", "-X", "5", "y"}, "-x", 1, "5", {"prog", "y"}},
        {{"prog", "-a", "-x"}, "-x", 1, nullptr, {"prog", "-a", "-x"}},   // last word not looked at
        {{"prog", "-x", "-x", "1"}, "-x", 1, "-x", {"prog", "1"}},
        {{"prog", "-v", "a", "-v"}, "-V", 0, "-v", {"prog", "a", "-v"}},
        {{"-x"}, "-x", 0, "-x", {}},                                      // the program word counts
        {{"prog", "a"}, "-q", 0, nullptr, {"prog", "a"}},
    };
    for (const Case& c : cases) {
        Argv a(c.words);
        char* got = qxCmdFlag(&a.argc, a.v.data(), c.flag, c.takesValue);
        EXPECT_EQ(got == nullptr ? "(null)" : std::string(got), c.result ? c.result : "(null)");
        EXPECT_EQ(a.live(), c.left);
        // When nothing matches, qxCmdFlag leaves the free slot alone and it still holds the
        // marker.
        if (c.result != nullptr) {
            EXPECT_EQ(a.v[size_t(a.argc)], nullptr) << "slot after the last word";
        }
    }
    // A null count returns null before argv or flag is touched.
    EXPECT_EQ(qxCmdFlag(nullptr, nullptr, "-x", 0), nullptr);
}

TEST(qxCmd, Parse) {
    const char* const values[] = {"display", "geometry", "gamma"};
    const char* const switches[] = {"verbose", "quiet"};
    Argv a({"prog", "-DISP", ":0", "file1", "-verb", "-geometry", "10x10", "file2", "-q"});
    char* slots[3] = {};
    int on[2] = {};
    // "DISP" is a unique prefix of "display" and takes ":0". "file1" is stepped over. "verb" is a
    // switch, "geometry" takes "10x10" and "q" picks out "quiet": 2 + 1 + 2 + 1 gives 6. Gamma's
    // slot keeps its null.
    EXPECT_EQ(qxCmdParse(&a.argc, a.v.data(), values, 3, slots, switches, 2, on), 6);
    EXPECT_STREQ(slots[0], ":0");
    EXPECT_STREQ(slots[1], "10x10");
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(on[0], 1);
    EXPECT_EQ(on[1], 1);
    EXPECT_EQ(a.live(), (std::vector<std::string>{"prog", "file1", "file2"}));
    // The taken words stay in the array, behind the live ones.
    EXPECT_EQ(a.all(), (std::vector<std::string>{"prog", "file1", "file2", "-DISP", ":0", "-verb",
                                                 "-geometry", "10x10", "-q"}));

    struct Stop {
        std::initializer_list<const char*> words;
        int taken;
        std::vector<std::string> left;
    } stops[] = {
        {{"prog", "-g", "x", "-quiet"}, 0, {"prog", "-g", "x", "-quiet"}},   // ambiguous
        {{"prog", "-quiet", "-other", "-verbose"}, 1, {"prog", "-other", "-verbose"}},
        {{"prog", "-quiet", "-", "-verbose"}, 1, {"prog", "-", "-verbose"}},
        {{"prog", "-gamma"}, 0, {"prog", "-gamma"}},   // no value
        {{"prog"}, 0, {"prog"}},
    };
    // "-g" prefixes both "geometry" and "gamma", so the scan stops before the later "-quiet".
    // Words after an unknown flag or a lone "-" are not looked at. A single word returns 0 before
    // any scan.
    for (const Stop& c : stops) {
        Argv b(c.words);
        char* s[3] = {};
        int o[2] = {};
        EXPECT_EQ(qxCmdParse(&b.argc, b.v.data(), values, 3, s, switches, 2, o), c.taken);
        EXPECT_EQ(b.live(), c.left);
    }
}

// Takes "-a" (1), "-b" with its value (2), leaves "+c" (3), stops at "-s".
static int answer(const char* word, const char* next, qxWord data) {
    // data carries the vector of offers. Each offer is kept as "word|next" so the tests see
    // exactly what fn was given.
    auto* seen = reinterpret_cast<std::vector<std::string>*>(data);
    seen->push_back(std::string(word) + "|" + (next ? next : "(null)"));
    std::string w(word);
    return w == "-a" ? 1 : w == "-b" ? 2 : w == "+c" ? 3 : 0;
}

TEST(qxCmd, Parse1) {
    struct Case {
        std::initializer_list<const char*> words;
        int taken;
        std::vector<std::string> left;
        std::vector<std::string> offered;
    } cases[] = {
        {{"prog", "x", "-a", "+c", "-b", "v", "y"}, 3, {"prog", "x", "+c", "y"},
         {"-a|+c", "+c|-b", "-b|v"}},
        {{"prog", "-a", "-s", "-a"}, 1, {"prog", "-s", "-a"}, {"-a|-s", "-s|-a"}},
        {{"prog", "-b"}, 1, {"prog"}, {"-b|(null)"}},
        {{"-a", "b"}, 0, {"-a", "b"}, {}},   // the program word is not offered
    };
    for (const Case& c : cases) {
        Argv a(c.words);
        std::vector<std::string> offered;
        // In case one, "-a" is rotated out and "+c" slides into its index, so "+c" is offered next
        // with "-b". Answer 3 steps over "+c", and "-b" takes "v" along. "x" and "y" are never
        // offered. In case three, "-b" is last, so answer 2 takes only one word.
        EXPECT_EQ(qxCmdParse1(&a.argc, a.v.data(), answer, qxWord(&offered)), c.taken);
        EXPECT_EQ(a.live(), c.left);
        EXPECT_EQ(offered, c.offered);
        // Both sides are sorted because the order of the taken words behind the live ones is not
        // checked.
        std::vector<std::string> sortedAll = a.all(), before(c.words.begin(), c.words.end());
        std::sort(sortedAll.begin(), sortedAll.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(sortedAll, before) << "every word is still in the array";
    }
}
