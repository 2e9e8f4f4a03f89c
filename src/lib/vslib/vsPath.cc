// vsPath.cc -- path names: splitting and joining, absolute and relative
// paths, the current directory, and file-name checks.

#include "vsPath.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

int vcZbFnamesCompatibleV = 0;

// The current directory, ending in "/", read once from the system and kept
// until vsSetdef changes it.
static std::string vsCwdV;
static bool vsCwdKnownV = false;

/*
 * ----------------------------------------------------------------------
 * Small helpers
 * ----------------------------------------------------------------------
 */

static inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// s without leading and trailing white space.
static std::string_view trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) a++;
    while (b > a && isBlank(s[b - 1])) b--;
    return s.substr(a, b - a);
}

// A caller's string, or the empty string for null.
static inline std::string_view orEmpty(const char* s) {
    return s == nullptr ? std::string_view() : std::string_view(s);
}

int vs_PathLen(const char* path) {
    if (path == nullptr) return -1;
    size_t n = strnlen(path, VS_PATH_SIZE);
    return n >= VS_PATH_SIZE ? -1 : int(n);
}

int vs_CopyOut(char* dst, std::string_view s) {
    if (dst == nullptr || s.size() >= VS_PATH_SIZE) return vsBadPath;
    memmove(dst, s.data(), s.size());
    dst[s.size()] = '\0';
    return vsOk;
}

// Copies a part of a split path to an optional output.
static inline void copyPart(char* dst, std::string_view s) {
    if (dst != nullptr) vs_CopyOut(dst, s);
}

/*
 * ----------------------------------------------------------------------
 * Splitting and joining
 * ----------------------------------------------------------------------
 */

void vs_Split(std::string_view path, vs_Parts* parts) {
    size_t slash = path.rfind('/');
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view rest = path.substr(start);
    parts->dir = path.substr(0, start);
    parts->nameExt = rest;
    size_t dot = rest.rfind('.');
    // "." and "..", and a name whose only dot comes first (".profile"),
    // have no extension.
    if (dot == std::string_view::npos || dot == 0 || rest == "..") {
        parts->name = rest;
        parts->ext = std::string_view();
    } else {
        parts->name = rest.substr(0, dot);
        parts->ext = rest.substr(dot + 1);
    }
}

void vs_Join(std::string& out, std::string_view dir, std::string_view name, std::string_view ext) {
    dir = trim(dir);
    name = trim(name);
    ext = trim(ext);
    out.assign(dir);
    if (!dir.empty() && dir.back() != '/') out += '/';
    out += name;
    if (!ext.empty()) {
        out += '.';
        out += ext;
    }
}

void vs_AddDir(std::string& path, std::string_view component) {
    if (component.empty()) return;
    // An empty path stays relative: "52" joined to "" is "52/", not "/52/".
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
    if (path.back() != '/') path += '/';
}

/*
 * vsParse --
 *     Splits a path into node, directory, name and extension.  The node is
 *     always empty; the directory is everything up to and including the
 *     last "/"; the rest is split at its last "." (".", ".." and a rest
 *     whose only "." comes first have no extension).
 * Results:
 *     vsOk, or vsBadPath for a null path or one of 256 characters or more.
 * Side effects:
 *     Writes each output that is not null.
 */
int vsParse(const char* path,   // path to split
            char* node,         // out: node (always empty), or null
            char* dir,          // out: directory with its trailing "/", or null
            char* name,         // out: name, or null
            char* ext)          // out: extension without the ".", or null
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    vs_Parts parts;
    vs_Split(std::string_view(path, size_t(len)), &parts);
    // The outputs may be the path's own buffer: copy the views first.
    std::string d(parts.dir), n(parts.name), e(parts.ext);
    copyPart(node, "");
    copyPart(dir, d);
    copyPart(name, n);
    copyPart(ext, e);
    return vsOk;
}

/*
 * vsParse2 --
 *     As vsParse, with name and extension together as written.
 * Results:
 *     vsOk, or vsBadPath for a null path or one of 256 characters or more.
 * Side effects:
 *     Writes each output that is not null.
 */
int vsParse2(const char* path,   // path to split
             char* node,         // out: node (always empty), or null
             char* dir,          // out: directory with its trailing "/", or null
             char* nameExt)      // out: name, "." and extension, or null
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    vs_Parts parts;
    vs_Split(std::string_view(path, size_t(len)), &parts);
    std::string d(parts.dir), n(parts.nameExt);
    copyPart(node, "");
    copyPart(dir, d);
    copyPart(nameExt, n);
    return vsOk;
}

/*
 * vsMerge --
 *     Joins node, directory, name and extension, each trimmed of white
 *     space: a "/" goes after a directory that lacks one, a "." before a
 *     non-empty extension.  Null parts are empty.
 * Results:
 *     vsOk, or vsBadPath when the result would reach 256 characters or dst
 *     is null.
 * Side effects:
 *     Writes dst on success; dst may be one of the parts.
 */
int vsMerge(char* dst,          // out: the joined path
            const char* node,   // node, or null
            const char* dir,    // directory, or null
            const char* name,   // name, or null
            const char* ext)    // extension without the ".", or null
{
    std::string joined;
    vs_Join(joined, orEmpty(dir), orEmpty(name), orEmpty(ext));
    std::string_view n = trim(orEmpty(node));
    if (!n.empty()) joined.insert(0, n);
    return vs_CopyOut(dst, joined);
}

/*
 * vsDnpath --
 *     Appends a directory component to a directory path, with a "/"
 *     between them unless the path is empty or ends in one, and a trailing
 *     "/".  An empty or null component changes nothing.
 * Results:
 *     vsOk, or vsBadPath when the path is null, too long, or the result
 *     would not fit.
 * Side effects:
 *     Rewrites path on success.
 */
int vsDnpath(char* path,              // in/out: directory path
             const char* component)   // component to append
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    std::string s(path, size_t(len));
    vs_AddDir(s, orEmpty(component));
    return vs_CopyOut(path, s);
}

/*
 * vsUppath --
 *     Removes the last component of a directory path (after a trailing
 *     "/"), leaving the path of its parent with its trailing "/".
 * Results:
 *     vsOk; vsNotFound for an empty path or the root, which have no last
 *     component; vsBadPath for a null or too long path.
 * Side effects:
 *     Rewrites path; copies the removed component to last when not null.
 */
int vsUppath(char* path,   // in/out: directory path
             char* last)   // out: the removed component, or null
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    std::string s(path, size_t(len));
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s.empty() || s == "/") return vsNotFound;
    size_t slash = s.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string component = s.substr(start);
    s.resize(start);
    if (last != nullptr) vs_CopyOut(last, component);
    return vs_CopyOut(path, s);
}

// Backslashes become "/" and runs of separators one "/".
static void convPath(std::string_view src, std::string& out) {
    out.clear();
    out.reserve(src.size());
    for (char c : src) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
}

/*
 * vsConvPath --
 *     Turns backslashes into "/" and collapses runs of separators.
 * Results:
 *     vsOk, or vsBadPath for a null argument or a source of 256 characters
 *     or more.
 * Side effects:
 *     Writes dst (which may be src).
 */
int vsConvPath(const char* src,   // path to convert
               char* dst)         // out: converted path
{
    int len = vs_PathLen(src);
    if (len < 0 || dst == nullptr) return vsBadPath;
    std::string out;
    convPath(std::string_view(src, size_t(len)), out);
    return vs_CopyOut(dst, out);
}

/*
 * ----------------------------------------------------------------------
 * The current directory
 * ----------------------------------------------------------------------
 */

// The system's current directory with a trailing "/", or false.
static bool systemCwd(std::string& out) {
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return false;
    out.assign(cwd);
    free(cwd);
    if (out.empty() || out.back() != '/') out += '/';
    return true;
}

int vs_Getdef(std::string& out, bool fromSystem) {
    if (fromSystem) return systemCwd(out) ? vsOk : vsNoCwd;
    if (!vsCwdKnownV) {
        if (!systemCwd(vsCwdV)) return vsNoCwd;
        vsCwdKnownV = true;
    }
    out = vsCwdV;
    return vsOk;
}

void vs_ForgetCwd() {
    vsCwdKnownV = false;
}

/*
 * vsGetdef --
 *     Gives the current directory, ending in "/".  It is read from the
 *     system once and then kept.
 * Results:
 *     vsOk; vsNoCwd when it cannot be read; vsBadPath when it does not fit.
 * Side effects:
 *     Writes dst on success; fills the cache on the first call.
 */
int vsGetdef(char* dst)   // out: the current directory
{
    std::string cwd;
    if (dst == nullptr) return vsBadPath;
    if (vs_Getdef(cwd, false) != vsOk) return vsNoCwd;
    return vs_CopyOut(dst, cwd);
}

/*
 * ----------------------------------------------------------------------
 * Absolute and relative paths
 * ----------------------------------------------------------------------
 */

// Replaces a leading "~" or "~user" by the home directory.
static int expandTilde(std::string& p) {
    if (p.empty() || p[0] != '~') return vsOk;
    size_t slash = p.find('/');
    size_t end = slash == std::string::npos ? p.size() : slash;
    std::string home;
    if (end == 1) {
        const char* h = getenv("HOME");
        if (h == nullptr || *h == '\0') return vsNotFound;
        home = h;
    } else {
        std::string user = p.substr(1, end - 1);
        struct passwd* pw = getpwnam(user.c_str());
        if (pw == nullptr || pw->pw_dir == nullptr) return vsBadPath;
        home = pw->pw_dir;
    }
    p.replace(0, end, home);
    return p.size() >= VS_PATH_SIZE ? vsBadPath : vsOk;
}

// Splits and joins again (trimming each part), keeping a trailing ".":
// the split takes the last "." as the start of an empty extension, which
// the join drops, so it is put back ("x." and "x.." name other files than
// "x" and "x.").
static void rejoin(const std::string& p, std::string& out) {
    vs_Parts parts;
    vs_Split(p, &parts);
    vs_Join(out, parts.dir, parts.name, parts.ext);
    auto trailingDots = [](const std::string& s) {
        size_t n = 0;
        while (n < s.size() && s[s.size() - 1 - n] == '.') n++;
        return n;
    };
    size_t want = trailingDots(p), have = trailingDots(out);
    if (want > have) out.append(want - have, '.');
}

// Resolves "." and ".." in an absolute path (never above the root),
// keeping a trailing "/".
static void resolveDots(std::string_view p, std::string& out) {
    bool trailing = !p.empty() && p.back() == '/';
    out.clear();
    out.reserve(p.size() + 1);
    size_t i = 0;
    while (i < p.size()) {
        size_t slash = p.find('/', i);
        if (slash == std::string_view::npos) slash = p.size();
        std::string_view c = p.substr(i, slash - i);
        i = slash + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            size_t up = out.rfind('/');
            out.resize(up == std::string::npos ? 0 : up);
            continue;
        }
        out += '/';
        out += c;
    }
    if (out.empty()) {
        out = "/";
    } else if (trailing) {
        out += '/';
    }
}

int vs_AbsPath(std::string_view src, std::string& out, bool fromSystem) {
    if (src.size() >= VS_PATH_SIZE) return vsBadPath;
    std::string p, q;
    convPath(src, p);
    int rc = expandTilde(p);
    if (rc != vsOk) return rc;
    rejoin(p, q);
    if (q.empty() || q[0] != '/') {
        std::string cwd;
        if (vs_Getdef(cwd, fromSystem) != vsOk) return vsNotFound;
        q.insert(0, cwd);
    }
    resolveDots(q, p);
    if (p.size() >= VS_PATH_SIZE) return vsBadPath;
    rejoin(p, out);
    return out.size() >= VS_PATH_SIZE ? vsBadPath : vsOk;
}

// vsAbsPath2 and vsAbsSysPath2.
static int absPath2(const char* src, char* dst, bool fromSystem) {
    int len = vs_PathLen(src);
    if (len < 0 || dst == nullptr) return vsBadPath;
    std::string out;
    int rc = vs_AbsPath(std::string_view(src, size_t(len)), out, fromSystem);
    return rc != vsOk ? rc : vs_CopyOut(dst, out);
}

/*
 * vsAbsPath2 --
 *     Makes a path absolute: separators are normalised, a leading "~" or
 *     "~user" becomes the home directory, a relative path is put under the
 *     current directory (cached), and "." and ".." are resolved lexically,
 *     never above the root.  A trailing "/" is kept.
 * Results:
 *     vsOk; vsBadPath for a bad or too long path or an unknown user;
 *     vsNotFound when HOME is unset or the current directory unreadable.
 * Side effects:
 *     Writes dst (which may be src) on success.
 */
int vsAbsPath2(const char* src,   // path to make absolute
               char* dst)         // out: absolute path
{
    return absPath2(src, dst, false);
}

/*
 * vsAbsSysPath2 --
 *     As vsAbsPath2, reading the current directory from the system.
 */
int vsAbsSysPath2(const char* src,   // path to make absolute
                  char* dst)         // out: absolute path
{
    return absPath2(src, dst, true);
}

// The absolute form of path for the in-place routines: a trailing "/" only
// when the input had one.
static int absInPlace(const char* path, std::string& out) {
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    int rc = vs_AbsPath(std::string_view(path, size_t(len)), out, false);
    if (rc != vsOk) return rc;
    bool hadSlash = len > 0 && path[len - 1] == '/';
    if (!hadSlash && out.size() > 1 && out.back() == '/') out.pop_back();
    return vsOk;
}

/*
 * vsAbsPath --
 *     Makes a path absolute in place (as vsAbsPath2); the result ends in
 *     "/" only when the input did.
 * Results:
 *     As vsAbsPath2.
 * Side effects:
 *     Rewrites path on success.
 */
int vsAbsPath(char* path)   // in/out: path
{
    std::string out;
    int rc = absInPlace(path, out);
    return rc != vsOk ? rc : vs_CopyOut(path, out);
}

// Strips the current directory from the front of an absolute path.
static void stripCwd(std::string& abs) {
    std::string cwd;
    if (vs_Getdef(cwd, false) != vsOk) return;
    if (abs.compare(0, cwd.size(), cwd) == 0) abs.erase(0, cwd.size());
}

/*
 * vsRelPath2 --
 *     Makes a path absolute, then relative to the current directory when
 *     it lies below it (otherwise it stays absolute).
 * Results:
 *     As vsAbsPath2.
 * Side effects:
 *     Writes dst on success.
 */
int vsRelPath2(const char* src,   // path
               char* dst)         // out: relative or absolute path
{
    int len = vs_PathLen(src);
    if (len < 0 || dst == nullptr) return vsBadPath;
    std::string out;
    int rc = vs_AbsPath(std::string_view(src, size_t(len)), out, false);
    if (rc != vsOk) return rc;
    stripCwd(out);
    return vs_CopyOut(dst, out);
}

/*
 * vsRelPath --
 *     As vsRelPath2 in place, with the trailing "/" rule of vsAbsPath.
 */
int vsRelPath(char* path)   // in/out: path
{
    std::string out;
    int rc = absInPlace(path, out);
    if (rc != vsOk) return rc;
    stripCwd(out);
    return vs_CopyOut(path, out);
}

/*
 * vsSetdef --
 *     Changes the current directory to the absolute form of path.  A path
 *     that is only white space succeeds without a change.
 * Results:
 *     vsOk, or vsDenied for an empty path, one that cannot be split or made
 *     absolute, or a failed change.
 * Side effects:
 *     Changes the process's directory and the cached current directory.
 */
int vsSetdef(const char* path)   // the new current directory
{
    int len = vs_PathLen(path);
    if (len <= 0) return vsDenied;
    vs_Parts parts;
    vs_Split(std::string_view(path, size_t(len)), &parts);
    if (trim(parts.dir).empty() && trim(parts.name).empty()) return vsOk;
    std::string abs;
    if (vs_AbsPath(std::string_view(path, size_t(len)), abs, false) != vsOk) return vsDenied;
    if (chdir(abs.c_str()) != 0) return vsDenied;
    if (abs.back() != '/') abs += '/';
    vsCwdV = abs;
    vsCwdKnownV = true;
    return vsOk;
}

/*
 * ----------------------------------------------------------------------
 * File-name checks
 * ----------------------------------------------------------------------
 */

static inline bool compatChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '-';
}

// Checks one name or extension; maxCompat is its limit in compatible mode.
static int validPart(std::string_view s, size_t maxCompat) {
    if (!vcZbFnamesCompatibleV) {
        bool ok = !s.empty() && s.size() < VS_PATH_SIZE && s.find('/') == std::string_view::npos;
        return ok ? vsOk : vsDenied;
    }
    if (s.empty() || s.size() > maxCompat || s[0] == '-') return vsDenied;
    for (char c : s) {
        if (!compatChar(c)) return vsDenied;
    }
    return vsOk;
}

// Repairs one name or extension in place.
static void repairPart(std::string& s, size_t maxCompat) {
    if (!vcZbFnamesCompatibleV) {
        for (char& c : s) {
            if (c == '/') c = '$';
        }
        if (s.size() >= VS_PATH_SIZE) s.resize(VS_PATH_SIZE - 1);
        return;
    }
    size_t i = 0;
    for (; i < s.size() && s[i] == '-'; i++) s[i] = '$';
    if (s.size() > maxCompat) s.resize(maxCompat);
    for (char& c : s) {
        if (!compatChar(c)) c = '$';
    }
}

/*
 * vsValidFile, vsValidExt --
 *     Check a file name or an extension.  Normally it must have 1 to 255
 *     characters and no "/"; with vcZbFnamesCompatibleV set, 1 to 8
 *     (extension 1 to 3) letters, digits, "_", "$" and "-", not first "-".
 * Results:
 *     vsOk when valid, else vsDenied.
 */
int vsValidFile(const char* name)   // file name
{
    return name == nullptr ? vsDenied : validPart(name, 8);
}

int vsValidExt(const char* ext)   // extension without the "."
{
    return ext == nullptr ? vsDenied : validPart(ext, 3);
}

/*
 * vsValidSpec --
 *     Checks the name and, when there is one, the extension of a path.
 * Results:
 *     vsOk, vsDenied, or vsBadPath for a path that cannot be split.
 */
int vsValidSpec(const char* path)   // path
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    vs_Parts parts;
    vs_Split(std::string_view(path, size_t(len)), &parts);
    if (validPart(parts.name, 8) != vsOk) return vsDenied;
    if (!parts.ext.empty() && validPart(parts.ext, 3) != vsOk) return vsDenied;
    return vsOk;
}

// vsMakeValidFile and vsMakeValidExt.
static int makeValid(char* s, size_t maxCompat) {
    if (s == nullptr || *s == '\0') return vsBadPath;
    std::string part(s);
    repairPart(part, maxCompat);
    memcpy(s, part.c_str(), part.size() + 1);   // never longer than before
    return vsOk;
}

/*
 * vsMakeValidFile, vsMakeValidExt --
 *     Repair a file name or an extension in place: normally each "/"
 *     becomes "$" and the text is cut to 255 characters; in compatible
 *     mode leading "-" become "$", the text is cut to 8 (3) characters and
 *     every other character that is not allowed becomes "$".
 * Results:
 *     vsOk, or vsBadPath for a null or empty argument.
 * Side effects:
 *     Rewrites the argument.
 */
int vsMakeValidFile(char* name)   // in/out: file name
{
    return makeValid(name, 8);
}

int vsMakeValidExt(char* ext)   // in/out: extension
{
    return makeValid(ext, 3);
}

/*
 * vsMakeValidSpec --
 *     Repairs the name and extension of a path and joins it again.
 * Results:
 *     vsOk, or vsBadPath when the path cannot be split, has no name, or
 *     the result does not fit.
 * Side effects:
 *     Rewrites path on success.
 */
int vsMakeValidSpec(char* path)   // in/out: path
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    vs_Parts parts;
    vs_Split(std::string_view(path, size_t(len)), &parts);
    std::string name(parts.name), ext(parts.ext), joined;
    if (name.empty()) return vsBadPath;
    repairPart(name, 8);
    if (!ext.empty()) repairPart(ext, 3);
    vs_Join(joined, parts.dir, name, ext);
    return vs_CopyOut(path, joined);
}
