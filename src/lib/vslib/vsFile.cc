// vsFile.cc -- files and directories: existence and attributes, creating,
// deleting, renaming, copying and appending.

#include "vsFile.h"

#include "qxMem.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define VS_XFER_BLOCK 32767   // bytes moved per read and write
#define VS_CTRL_Z 26          // the old end-of-file mark

vs_WriteProc vs_XferWriteV = fwrite;

/*
 * ----------------------------------------------------------------------
 * Existence and attributes
 * ----------------------------------------------------------------------
 */

long vs_LocalSeconds(time_t t) {
    static bool zoneRead = false;
    if (!zoneRead) {
        tzset();
        zoneRead = true;
    }
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return 0;
    // timegm counts the days of every year since 1970 with the Gregorian
    // leap years, plus the day of the year, and the time of day.
    return long(timegm(&local));
}

// The path to examine: as given, or expanded when it starts with "~".
static int examinedPath(const char* path, std::string& out) {
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    if (path[0] != '~') {
        out.assign(path, size_t(len));
        return vsOk;
    }
    return vs_AbsPath(std::string_view(path, size_t(len)), out, false) == vsOk ? vsOk : vsNotFound;
}

/*
 * vsInfo --
 *     Gives a file's modification time (local seconds since 1970, see
 *     vs_LocalSeconds), its size and its kind (vsKindDir or vsKindFile).
 * Results:
 *     vsOk; vsNotFound when it does not exist; vsBadPath for a null or too
 *     long path.
 * Side effects:
 *     Writes each out argument that is not null.
 */
int vsInfo(const char* path,   // file or directory
           long* time,         // out: modification time, or null
           long* size,         // out: size in bytes, or null
           int* kind)          // out: vsKindDir or vsKindFile, or null
{
    std::string p;
    int rc = examinedPath(path, p);
    if (rc != vsOk) return rc;
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return vsNotFound;
    if (time != nullptr) *time = vs_LocalSeconds(st.st_mtime);
    if (size != nullptr) *size = long(st.st_size);
    if (kind != nullptr) *kind = S_ISDIR(st.st_mode) ? vsKindDir : vsKindFile;
    return vsOk;
}

int vsInfoInternal(const char* path, long* time, long* size, int* kind) {
    return vsInfo(path, time, size, kind);
}

/*
 * vsExists --
 *     Tests that a path exists with the kind (vsKindAny: either).
 * Results:
 *     vsOk, vsNotFound, or the failure of vsInfo.
 */
int vsExists(const char* path,   // file or directory
             int kind)           // vsKindDir, vsKindFile or vsKindAny
{
    int found = 0;
    int rc = vsInfo(path, nullptr, nullptr, &found);
    if (rc != vsOk) return rc;
    return kind == vsKindAny || kind == found ? vsOk : vsNotFound;
}

/*
 * vsExists2 --
 *     As vsExists, and gives the path's absolute form.
 * Results:
 *     vsOk, or vsNotFound.
 * Side effects:
 *     Writes dst on success.
 */
int vsExists2(const char* path,   // file or directory
              int kind,           // vsKindDir, vsKindFile or vsKindAny
              char* dst)          // out: absolute path
{
    if (vsExists(path, kind) != vsOk) return vsNotFound;
    std::string abs;
    if (vs_AbsPath(path, abs, false) != vsOk || vs_CopyOut(dst, abs) != vsOk) return vsNotFound;
    return vsOk;
}

/*
 * vsFexists --
 *     Results: 1 when the path exists and is not a directory, else 0.
 */
int vsFexists(const char* path) {
    return vsExists(path, vsKindFile) == vsOk;
}

/*
 * vsFtime, vsFGMtime --
 *     Results: the modification time as vsInfo gives it, 0 when the path
 *     does not exist.  Both give the same value.
 */
long vsFtime(const char* path) {
    long t = 0;
    return vsInfo(path, &t, nullptr, nullptr) == vsOk ? t : 0;
}

long vsFGMtime(const char* path) {
    return vsFtime(path);
}

/*
 * ----------------------------------------------------------------------
 * Creating, deleting, renaming
 * ----------------------------------------------------------------------
 */

// The permissions a new file gets from fopen: 0666 less the umask.
static mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/*
 * vsCreate --
 *     Creates a directory (kind vsKindDir; a trailing "/" is ignored) or
 *     an empty file (any other kind; an existing file is emptied).
 * Results:
 *     vsOk; vsCantCreate when the file cannot be opened; vsDenied when the
 *     name does not exist with the kind afterwards (a file system that
 *     cuts names short, a failed mkdir); -1 for an empty directory name;
 *     vsBadPath for a null or too long path.
 * Side effects:
 *     Creates the file or directory.  Nothing else is touched: in
 *     particular no file whose name is a shortened form of this one.
 */
int vsCreate(const char* path,   // name to create
             int kind)           // vsKindDir for a directory, else a file
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    std::string p(path, size_t(len));
    if (kind == vsKindDir) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        if (p.empty()) return -1;
        mkdir(p.c_str(), 0777);
    } else {
        FILE* f = fopen(p.c_str(), "w+");
        if (f == nullptr) return vsCantCreate;
        fclose(f);
    }
    return vsExists(p.c_str(), kind == vsKindDir ? vsKindDir : vsKindFile) == vsOk ? vsOk : vsDenied;
}

// True for the errors that mean "not allowed".
static inline bool deniedErrno(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

/*
 * vsDelete --
 *     Deletes a file (kind vsKindFile) or an empty directory (other kinds;
 *     a trailing "/" is ignored).  A target without any write permission
 *     bit is read-only and is not deleted.
 * Results:
 *     vsOk; vsBadPath for a null or too long path; vsDenied for a
 *     read-only target or when access is denied; vsNotFound otherwise.
 * Side effects:
 *     Removes the target.
 */
int vsDelete(const char* path,   // file or directory
             int kind)           // vsKindFile for a file, else a directory
{
    int len = vs_PathLen(path);
    if (len < 0) return vsBadPath;
    std::string p(path, size_t(len));
    if (kind != vsKindFile) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
    }
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return vsDenied;
    int rc = kind == vsKindFile ? unlink(p.c_str()) : rmdir(p.c_str());
    if (rc == 0) return vsOk;
    return deniedErrno(errno) ? vsDenied : vsNotFound;
}

/*
 * vsRename --
 *     Renames a file or directory.
 * Results:
 *     vsOk; vsDenied when access is denied; vsNotFound when the old name
 *     does not exist; vsBadPath otherwise.
 * Side effects:
 *     Renames; an existing file of the new name is replaced.
 */
int vsRename(const char* oldPath,   // existing name
             const char* newPath)   // new name
{
    if (vs_PathLen(oldPath) < 0 || vs_PathLen(newPath) < 0) return vsBadPath;
    if (rename(oldPath, newPath) == 0) return vsOk;
    if (deniedErrno(errno)) return vsDenied;
    return errno == ENOENT ? vsNotFound : vsBadPath;
}

/*
 * vsUnique --
 *     Creates a new empty file with a unique name "WS" and six more
 *     characters in a directory.  The name is chosen and the file created
 *     in one step, so no other process can take the name in between.
 * Results:
 *     vsOk; vsBadPath when the path would reach 256 characters; vsNotFound
 *     when no unique name could be made or the directory cannot be made
 *     absolute; vsCantCreate when the file cannot be created.
 * Side effects:
 *     Creates the file (permissions as for a file made by fopen); dir then
 *     holds its path.
 */
int vsUnique(char* dir)   // in: directory; out: path of the new file
{
    int len = vs_PathLen(dir);
    if (len < 0) return vsBadPath;
    std::string p;
    int rc = vs_AbsPath(std::string_view(dir, size_t(len)), p, false);
    if (rc != vsOk) return rc;
    if (p.back() != '/') p += '/';
    p += "WSXXXXXX";
    if (p.size() >= VS_PATH_SIZE) return vsBadPath;
    int fd = mkstemp(p.data());
    if (fd < 0) return errno == EEXIST ? vsNotFound : vsCantCreate;
    fchmod(fd, newFileMode());
    close(fd);
    return vs_CopyOut(dir, p);
}

/*
 * ----------------------------------------------------------------------
 * Copying
 * ----------------------------------------------------------------------
 */

/*
 * vsXfer --
 *     Copies the rest of one stream to another in blocks of 32767 bytes.
 * Results:
 *     vsOk; vsBadPath for a null stream; vsWriteFail for a short write, a
 *     read error, or a failed flush of the target.
 * Side effects:
 *     Reads from and writes to the streams; flushes the target.
 */
int vsXfer(FILE* from,   // source, read to its end
           FILE* to)     // target
{
    if (from == nullptr || to == nullptr) return vsBadPath;
    char* block = static_cast<char*>(qxMemMalloc(VS_XFER_BLOCK, "vsXfer block"));
    int rc = vsOk;
    for (;;) {
        size_t got = fread(block, 1, VS_XFER_BLOCK, from);
        if (got > 0 && vs_XferWriteV(block, 1, got, to) != got) {
            rc = vsWriteFail;
            break;
        }
        if (got < VS_XFER_BLOCK) {
            if (ferror(from)) rc = vsWriteFail;
            break;
        }
    }
    qxMemFree(block);
    if (fflush(to) != 0) rc = vsWriteFail;
    return rc;
}

// True when both streams are the same file.
static bool sameFile(FILE* a, FILE* b) {
    struct stat sa, sb;
    if (fstat(fileno(a), &sa) != 0 || fstat(fileno(b), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

/*
 * vsAppend --
 *     Appends a file to another, creating the target when missing.  When
 *     the target ends in a control-Z (an old end-of-file mark) the new
 *     data are written over it.
 * Results:
 *     vsOk; vsNotFound when either file cannot be opened; vsBadPath for a
 *     bad path or a file appended to itself; the status of vsXfer, or
 *     vsWriteFail when the target cannot be closed.
 * Side effects:
 *     Writes the target.
 */
int vsAppend(const char* src,   // file to append
             const char* dst)   // file appended to
{
    if (vs_PathLen(src) < 0 || vs_PathLen(dst) < 0) return vsBadPath;
    FILE* in = fopen(src, "rb");
    if (in == nullptr) return vsNotFound;
    // Opened for update, not for appending: appending would write every
    // byte at the end, so the control-Z could not be overwritten.
    FILE* out = fopen(dst, "r+b");
    if (out == nullptr && errno == ENOENT) out = fopen(dst, "w+b");
    if (out == nullptr) {
        fclose(in);
        return vsNotFound;
    }
    int rc = vsOk;
    if (sameFile(in, out)) {
        rc = vsBadPath;   // it would grow for ever
    } else if (fseeko(out, 0, SEEK_END) != 0) {
        rc = vsWriteFail;
    } else if (ftello(out) > 0) {
        fseeko(out, -1, SEEK_END);
        int last = getc(out);
        if (fseeko(out, last == VS_CTRL_Z ? -1 : 0, SEEK_END) != 0) rc = vsWriteFail;
    }
    if (rc == vsOk) rc = vsXfer(in, out);
    fclose(in);
    if (fclose(out) != 0 && rc == vsOk) rc = vsWriteFail;
    return rc;
}

/*
 * vsCopy --
 *     Copies a file.  The data go to a new file beside the target, which
 *     gets the source's access and modification times and then replaces
 *     the target in one rename: a copy that fails leaves the old target
 *     as it was.  A read-only target is not replaced.
 * Results:
 *     vsOk; vsNotFound when the source cannot be opened, the target is
 *     read-only or a directory, or the new file cannot be made, timed or
 *     renamed; vsWriteFail when the data cannot be written; vsBadPath for
 *     a bad path.
 * Side effects:
 *     Replaces the target (permissions as for a file made by fopen).
 */
int vsCopy(const char* src,   // file to copy
           const char* dst)   // target
{
    int dstLen = vs_PathLen(dst);
    if (vs_PathLen(src) < 0 || dstLen < 0) return vsBadPath;
    FILE* in = fopen(src, "rb");
    if (in == nullptr) return vsNotFound;
    struct stat from, old;
    if (fstat(fileno(in), &from) != 0 ||
        (lstat(dst, &old) == 0 && (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0))) {
        fclose(in);
        return vsNotFound;
    }

    vs_Parts parts;
    vs_Split(std::string_view(dst, size_t(dstLen)), &parts);
    std::string temp(parts.dir);
    temp += ".vsCopyXXXXXX";
    int fd = mkstemp(temp.data());
    FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (out == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        fclose(in);
        return vsNotFound;
    }
    fchmod(fd, newFileMode());
    int rc = vsXfer(in, out);
    fclose(in);
    if (fclose(out) != 0 && rc == vsOk) rc = vsWriteFail;

    struct timespec times[2] = {from.st_atim, from.st_mtim};
    if (rc == vsOk && (utimensat(AT_FDCWD, temp.c_str(), times, 0) != 0 ||
                       rename(temp.c_str(), dst) != 0)) {
        rc = vsNotFound;
    }
    if (rc != vsOk) unlink(temp.c_str());
    return rc;
}

/*
 * vsCoreDump --
 *     Ends the process with SIGABRT and its default action, a core dump.
 */
void vsCoreDump() {
    signal(SIGABRT, SIG_DFL);
    abort();
}
