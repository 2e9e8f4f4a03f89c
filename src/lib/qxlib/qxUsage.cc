// qxUsage.cc -- the usage text of a program, asked for or refused with.

#include "qxUsage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

static const qxUsageOption usageHelpOption = {"-h, --help", "prints this text"};

// The first word of an option's words, and how many words follow it.
static std::string usageOptionWord(const char* words, int* values) {
    std::string all(words);
    size_t blank = all.find(' ');
    *values = 0;
    for (size_t at = blank; at != std::string::npos; at = all.find(' ', at + 1)) (*values)++;
    return all.substr(0, blank);
}

/*
 * qxUsagePrint --
 *     Prints the usage text: the program's own, or the standard layout
 *     with the option words in one column.
 */
void qxUsagePrint(const qxUsage* usage, FILE* to) {
    if (usage->print != nullptr) {
        usage->print(to);
        fflush(to);
        return;
    }
    std::string forms = usage->forms != nullptr ? usage->forms : "";
    const char* head = "usage: ";
    for (size_t from = 0;;) {
        size_t end = forms.find('\n', from);
        std::string form = forms.substr(from, end == std::string::npos ? end : end - from);
        fprintf(to, "%s%s%s%s\n", head, usage->name, form.empty() ? "" : " ", form.c_str());
        head = "       ";
        if (end == std::string::npos) break;
        from = end + 1;
    }
    size_t width = strlen(usageHelpOption.words);
    for (const qxUsageOption* o = usage->options; o != nullptr && o->words != nullptr; o++) {
        width = std::max(width, strlen(o->words));
    }
    for (const qxUsageOption* o = usage->options; o != nullptr && o->words != nullptr; o++) {
        fprintf(to, "    %-*s  %s\n", int(width), o->words, o->help);
    }
    fprintf(to, "    %-*s  %s\n", int(width), usageHelpOption.words, usageHelpOption.help);
    fflush(to);
}

void qxUsageRefuse(const qxUsage* usage, const char* why, int status) {
    fflush(stdout);
    if (why != nullptr) fprintf(stderr, "%s: %s\n", usage->name, why);
    qxUsagePrint(usage, stderr);
    exit(status);
}

/*
 * usageFind --
 *     The option of the usage whose first word is word.
 * Results:
 *     The option, with the number of words it takes in *values; null when
 *     the usage has none such.
 */
static const qxUsageOption* usageFind(const qxUsage* usage, const char* word, int* values) {
    for (const qxUsageOption* o = usage->options; o != nullptr && o->words != nullptr; o++) {
        if (usageOptionWord(o->words, values) == word) return o;
    }
    return nullptr;
}

void qxUsageCheck(const qxUsage* usage, int argc, char** argv, int mode, int status) {
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            qxUsagePrint(usage, stdout);
            exit(0);
        }
    }
    if (mode == qxUsageHelpOnly) return;
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
        const char* w = argv[i];
        bool option = w[0] == '-' && w[1] != '\0' && (mode == qxUsageClosed || w[1] == '-');
        if (!option) continue;
        int values = 0;
        if (usageFind(usage, w, &values) == nullptr) {
            qxUsageRefuse(usage, ("unknown option " + std::string(w)).c_str(), status);
        }
        i += values;
    }
}
