// qxTestLocale.h -- a locale with a comma as decimal point, for the tests
// that numbers are read and written the same way in every locale.
//
// The record switches to "de_DE.UTF-8" (or another comma locale) for its
// lifetime and back to the "C" locale after.  When no such locale is
// installed, it builds de_DE.UTF-8 with localedef (once per machine) and
// points LOCPATH at it.

#pragma once

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

inline bool qxTestTryCommaLocale() {
    static const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                        "fr_FR.utf8", "nl_NL.UTF-8", "it_IT.UTF-8"};
    for (const char* name : names) {
        if (setlocale(LC_ALL, name) != nullptr && strcmp(localeconv()->decimal_point, ",") == 0)
            return true;
    }
    setlocale(LC_ALL, "C");
    return false;
}

// Builds de_DE.UTF-8 into /tmp/qxlocale-UID once; later runs reuse it.  It
// is built in a directory of its own and renamed into place, so that test
// processes running side by side never see half a locale.
inline bool qxTestBuildCommaLocale() {
    static int built = -1;
    if (built >= 0) return built == 1;
    built = 0;
    std::string dir = "/tmp/qxlocale-" + std::to_string(getuid());
    std::string probe = dir + "/de_DE.UTF-8/LC_NUMERIC";
    if (access(probe.c_str(), R_OK) != 0) {
        if (access("/usr/share/i18n/locales/de_DE", R_OK) != 0) return false;
        std::string work = dir + ".XXXXXX";
        if (mkdtemp(work.data()) == nullptr) return false;
        std::string cmd = "localedef -i de_DE -f UTF-8 " + work + "/de_DE.UTF-8 >/dev/null 2>&1";
        int status = system(cmd.c_str());
        (void)status;   // localedef warns with status 1 and still writes the locale
        if (access((work + "/de_DE.UTF-8/LC_NUMERIC").c_str(), R_OK) != 0 ||
            rename(work.c_str(), dir.c_str()) != 0) {
            status = system(("rm -rf " + work).c_str());
        }
        if (access(probe.c_str(), R_OK) != 0) return false;
    }
    setenv("LOCPATH", dir.c_str(), 1);
    built = 1;
    return true;
}

struct qxTestCommaLocale {
    bool ok;
    qxTestCommaLocale() {
        ok = qxTestTryCommaLocale() || (qxTestBuildCommaLocale() && qxTestTryCommaLocale());
    }
    ~qxTestCommaLocale() { setlocale(LC_ALL, "C"); }
    bool active() const { return ok; }
    const char* why() const {
        return "no locale with a comma decimal point is installed and none could be built";
    }
};
