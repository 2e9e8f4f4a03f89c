// qxBanner.cc -- the banner line of the suite's tools: the tool's name and
// version, then the suite's name, version and build date.

#include "qxBanner.h"

#include <cstdio>
#include <cstring>
#include <string>

// The suite's name and version; the patch part is left out while it is "0".
static const char qxBannerSuiteV[] = "Quillamot";
static const char qxBannerMajorV[] = "5";
static const char qxBannerMinorV[] = "2";
static const char qxBannerPatchV[] = "0";
// The build date tag, "YY/MM/DD" after the colon.
static const char qxBannerDateTagV[] = "$Date    : 94/05/14 12:00:00 $";

/*
 * bannerDate --
 *     The build date of the tag as six digits: month, day, year.
 * Side effects:
 *     Writes seven bytes into out; "000000" when the tag is malformed.
 */
static void bannerDate(char* out)   // out: 7 bytes
{
    const char* p = strchr(qxBannerDateTagV, ':');
    unsigned yy, mm, dd;
    if (p == nullptr || sscanf(p + 1, "%2u/%2u/%2u", &yy, &mm, &dd) != 3) {
        strcpy(out, "000000");
        return;
    }
    snprintf(out, 7, "%02u%02u%02u", mm % 100u, dd % 100u, yy % 100u);
}

/*
 * qxBannerStrZB --
 *     Writes the suite part of the banner, "Quillamot 5.2 (051494)\n".
 * Results:
 *     buffer.
 * Side effects:
 *     Writes buffer (QX_BANNER_SIZE bytes at most).
 */
char* qxBannerStrZB(char* buffer)   // out: QX_BANNER_SIZE bytes
{
    char date[7];
    char patch[16] = "";
    bannerDate(date);
    if (strcmp(qxBannerPatchV, "0") != 0) snprintf(patch, sizeof patch, ".%s", qxBannerPatchV);
    snprintf(buffer, QX_BANNER_SIZE, "%s %s.%s%s (%s)\n", qxBannerSuiteV, qxBannerMajorV,
             qxBannerMinorV, patch, date);
    return buffer;
}

/*
 * qxBannerStr --
 *     Writes the whole banner of a tool: "%s - V%s; " with the tool and its
 *     version, then the suite part.  A tool name or version too long for
 *     the buffer is cut, so the suite part always fits.
 * Results:
 *     buffer.
 * Side effects:
 *     Writes buffer (QX_BANNER_SIZE bytes at most).
 */
char* qxBannerStr(char* buffer,            // out: QX_BANNER_SIZE bytes
                  const char* tool,        // the tool's name
                  const char* version)     // the tool's version
{
    char suite[QX_BANNER_SIZE];
    qxBannerStrZB(suite);
    // Room for the tool part: the buffer less the suite part, " - V", "; ".
    int room = QX_BANNER_SIZE - int(strlen(suite)) - 7;
    int toolLen = int(strlen(tool != nullptr ? tool : ""));
    int versionLen = int(strlen(version != nullptr ? version : ""));
    if (toolLen > room / 2 && toolLen + versionLen > room) {
        toolLen = versionLen < room / 2 ? room - versionLen : room / 2;
    }
    if (toolLen + versionLen > room) versionLen = room - toolLen;
    std::string text(tool != nullptr ? tool : "", size_t(toolLen));
    text += " - V";
    text.append(version != nullptr ? version : "", size_t(versionLen));
    text += "; ";
    text += suite;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

/*
 * qxBanner --
 *     Prints the banner of a tool on standard output.
 */
void qxBanner(const char* tool,        // the tool's name
              const char* version)     // the tool's version
{
    char buffer[QX_BANNER_SIZE];
    fputs(qxBannerStr(buffer, tool, version), stdout);
}
