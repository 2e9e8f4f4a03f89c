// vsEnv.cc -- the process environment: reading variables, and setting them
// so that each new setting replaces the earlier ones.

#include "vsEnv.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

// A variable this library set, or an environment entry it removed.
typedef struct vsEnvRecord {
    struct vsEnvRecord* next;
    char* name;    // managed string
    char* text;    // "name=value": owned on the set list, borrowed on the removed list
} vsEnvRecord;

static vsEnvRecord* vsEnvSetV;       // variables set here, newest first
static vsEnvRecord* vsEnvRemovedV;   // entries removed, kept so their text stays valid

static vsEnvRecord* envRecord(const char* name, char* text, vsEnvRecord* next) {
    vsEnvRecord* r = static_cast<vsEnvRecord*>(qxMemFlAlloc(sizeof(vsEnvRecord), "vs_envlist"));
    r->next = next;
    r->name = qxStrCpy(name);
    r->text = text;
    return r;
}

// Removes every entry "name=..." from the environment, closing the gaps;
// remembers the removed entries when asked.
static void envRemove(const char* name, size_t n, bool remember) {
    if (environ == nullptr) return;
    char** w = environ;
    for (char** r = environ; *r != nullptr; r++) {
        if (strncmp(*r, name, n) == 0 && (*r)[n] == '=') {
            if (remember) vsEnvRemovedV = envRecord(name, *r, vsEnvRemovedV);
            continue;
        }
        *w++ = *r;
    }
    *w = nullptr;
}

/*
 * vsPutenv --
 *     Sets an environment variable, or removes it (null value).  Every
 *     earlier entry of the name leaves the environment; the text of this
 *     library's previous setting is freed only once the new one is in
 *     place.
 * Results:
 *     vsOk; vsBadPath for a null or empty name or one holding "=";
 *     vsWriteFail when the system cannot take the new entry.
 * Side effects:
 *     Changes the environment of the process.
 */
int vsPutenv(const char* name,    // variable name
             const char* value)   // new value, or null to remove it
{
    if (name == nullptr || *name == '\0' || strchr(name, '=') != nullptr) return vsBadPath;
    vsEnvRecord* earlier = nullptr;
    for (vsEnvRecord** link = &vsEnvSetV; *link != nullptr; link = &(*link)->next) {
        if (strcmp((*link)->name, name) == 0) {
            earlier = *link;
            *link = earlier->next;
            break;
        }
    }
    size_t n = strlen(name);
    if (earlier == nullptr || value == nullptr) envRemove(name, n, earlier == nullptr);
    if (value != nullptr) {
        size_t v = strlen(value);
        char* text = static_cast<char*>(qxMemMalloc(n + v + 2, "vs_envlist"));
        memcpy(text, name, n);
        text[n] = '=';
        memcpy(text + n + 1, value, v + 1);
        if (putenv(text) != 0) {
            qxMemFree(text);
            if (earlier != nullptr) {   // still in the environment: keep it
                earlier->next = vsEnvSetV;
                vsEnvSetV = earlier;
            }
            return vsWriteFail;
        }
        vsEnvSetV = envRecord(name, text, vsEnvSetV);
    }
    if (earlier != nullptr) {
        qxStrFree(earlier->name);
        qxMemFree(earlier->text);
        qxMemFlFree(earlier, sizeof(vsEnvRecord));
    }
    return vsOk;
}

/*
 * vsTrnlog --
 *     Reads an environment variable; at most 2047 characters are copied.
 * Results:
 *     vsOk; vsNotFound when it is unset; vsBadPath for a null argument.
 * Side effects:
 *     Writes dst (VS_TRNLOG_MAX + 1 bytes) on success.
 */
int vsTrnlog(const char* name,   // variable name
             char* dst)          // out: its value
{
    if (name == nullptr || dst == nullptr) return vsBadPath;
    const char* value = getenv(name);
    if (value == nullptr) return vsNotFound;
    size_t n = strnlen(value, VS_TRNLOG_MAX);
    memcpy(dst, value, n);
    dst[n] = '\0';
    return vsOk;
}
