// qxCmd.cc -- pulling flags out of an argument vector.

#include "qxCmd.h"

#include "qxStr.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

/*
 * qxCmdFlag --
 *     Looks for a flag among the words (the program word included; the
 *     last word is not looked at when the flag takes a value), without
 *     regard to case, and removes the first match with its value.
 * Results:
 *     The flag's value when it takes one, else the flag word; null when
 *     the flag is absent.
 * Side effects:
 *     The words behind the match move forward, the count goes down by 2
 *     (1 without a value) and the slot after the last word is set to null.
 */
char* qxCmdFlag(int* argc,          // in/out: number of words
                char** argv,        // in/out: the words, then a free slot
                const char* flag,   // e.g. "-display"
                int takesValue)     // nonzero when the next word is its value
{
    if (argc == nullptr || argv == nullptr || flag == nullptr) return nullptr;
    int n = *argc;
    int take = takesValue ? 2 : 1;
    for (int i = 0; i + take <= n; i++) {
        if (argv[i] == nullptr || strcasecmp(argv[i], flag) != 0) continue;
        char* result = argv[i + take - 1];
        memmove(&argv[i], &argv[i + take], sizeof(char*) * size_t(n - i - take));
        n -= take;
        argv[n] = nullptr;
        *argc = n;
        return result;
    }
    return nullptr;
}

// Moves the taken words behind the others, each group in its order.
static void moveTakenBehind(char** argv, int n, const std::vector<char>& taken) {
    std::vector<char*> kept, gone;
    for (int i = 1; i < n; i++) (taken[size_t(i)] ? gone : kept).push_back(argv[i]);
    std::copy(kept.begin(), kept.end(), argv + 1);
    std::copy(gone.begin(), gone.end(), argv + 1 + kept.size());
}

/*
 * qxCmdParse --
 *     Takes the flags after the program word: for each word beginning
 *     with "-", the text after the "-" is looked up (exact or unique
 *     prefix, without regard to case) among the value flags, whose slot
 *     receives the next word, then among the switch flags, whose slot is
 *     set to 1.  Other words are stepped over; a "-" word that is neither
 *     (or a lone "-", or a value flag without a value) stops the scan.
 * Results:
 *     The number of words taken.
 * Side effects:
 *     Fills the slots of the flags found; moves the taken words behind the
 *     others and lowers the count by their number.
 */
int qxCmdParse(int* argc,                       // in/out: number of words
               char** argv,                     // in/out: the words
               const char* const* valueFlags,   // flags that take a value
               int nValueFlags,                 // entries of valueFlags
               char** valueSlots,               // out: value of each value flag
               const char* const* switchFlags,  // flags that stand alone
               int nSwitchFlags,                // entries of switchFlags
               int* switchSlots)                // out: 1 for each switch given
{
    if (argc == nullptr || argv == nullptr || *argc <= 1) return 0;
    int n = *argc, count = 0;
    std::vector<char> taken(size_t(n), 0);
    for (int i = 1; i < n; i++) {
        const char* word = argv[i];
        if (word == nullptr || word[0] != '-') continue;
        const char* text = word + 1;
        if (*text == '\0') break;
        int k = nValueFlags > 0 ? qxStrIindex(text, valueFlags, nValueFlags) : -1;
        if (k >= 0) {
            if (i + 1 >= n) break;
            valueSlots[k] = argv[i + 1];
            taken[size_t(i)] = taken[size_t(i) + 1] = 1;
            count += 2;
            i++;
            continue;
        }
        k = nSwitchFlags > 0 ? qxStrIindex(text, switchFlags, nSwitchFlags) : -1;
        if (k < 0) break;
        switchSlots[k] = 1;
        taken[size_t(i)] = 1;
        count++;
    }
    if (count > 0) {
        moveTakenBehind(argv, n, taken);
        *argc = n - count;
    }
    return count;
}

/*
 * qxCmdParse1 --
 *     Offers each word after the program word that begins with "-" or "+"
 *     to fn with the next word (null for the last), and takes the words
 *     fn asks for; other words are stepped over.
 * Results:
 *     The number of words taken.
 * Side effects:
 *     Taken words move behind the remaining ones and the count goes down
 *     by their number.
 */
int qxCmdParse1(int* argc,          // in/out: number of words
                char** argv,        // in/out: the words
                qxCmdParseProc fn,  // decides on each flag word
                qxWord data)        // passed to fn
{
    if (argc == nullptr || argv == nullptr || fn == nullptr) return 0;
    int n = *argc, count = 0;
    int i = 1;
    while (i < n) {
        char* word = argv[i];
        if (word == nullptr || (word[0] != '-' && word[0] != '+')) {
            i++;
            continue;
        }
        char* next = i + 1 < n ? argv[i + 1] : nullptr;
        int answer = fn(word, next, data);
        if (answer == 1 || answer == 2) {
            int take = answer == 2 && next != nullptr ? 2 : 1;
            std::rotate(argv + i, argv + i + take, argv + n);
            n -= take;
            count += take;
        } else if (answer == 3) {
            i++;
        } else {
            break;
        }
    }
    *argc = n;
    return count;
}
