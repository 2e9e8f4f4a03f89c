// qxdti.cc -- the installation chain: the picked entries' files grouped by
// volume and installed by a chain of shell commands and in-process steps.
//
// In the terminal interface each command is run and waited for; its end
// calls doNextCmd, which runs the steps that are due and starts the next
// command.  A waited start reports the end from inside the start, so the
// chain is driven by a loop here (dtiAdvance) rather than by nested
// starts: however long the chain, the stack does not grow.
//
// The installer runs each command itself, in a process group of its own,
// so that a stopping signal ends the command with everything it started;
// its output is passed on byte for byte and the end of its error output
// kept for the report of a failure.

#include "qxdti.h"

#include "qxDufs.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxstop.h"
#include "vipcErr.h"
#include "vsDir.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#define DTI_CTRL_Z 26   // the old end-of-file mark a join writes over

qxDlistList* InstallFiles;
qxDlistList* Commands;
qxSymTable* SymTab;
void* InstallButton;
void* ClearButton;
qxDlistList* SelectedEntries;
char* o_drive;
char* o_norew_drive;
char* o_cdrom_path;
char* o_rootpath;
int Cdrom;
int Noxui;
char ExePath[256];
FILE* LogFile;
int InstallErrors;
int InstallFailed;


/*
 * ----------------------------------------------------------------------
 * Messages and shell words
 * ----------------------------------------------------------------------
 */

// Set once a write to the log has failed (reported once, then no more
// writes are tried).
static bool dtiLogFailedV;
qxdtiShowProc qxdtiShowV;
const qxdtiWindowOps* qxdtiWindowV;
// Set while the lines of one read of a command's output are shown: they
// are flushed together at its end (dtiShowFlush), not one by one.
static bool dtiBatchV;

// Counts and reports, once, a failed write to the log.
static void dtiLogFailed(int why) {
    dtiLogFailedV = true;
    InstallErrors++;
    printf("ERROR: qxinstall: Cannot write %s: %s.\n", "install.log", strerror(why));
    fflush(stdout);
}

/*
 * dtiShow --
 *     Shows bytes to the user and copies them to the log, unchanged: a
 *     zero byte among them is written like any other.  A failing write to
 *     the log is reported on the screen once and counts as a failure.
 */
static void dtiShow(const char* text,   // the bytes
                    size_t len)         // how many
{
    if (qxdtiShowV != nullptr) {
        qxdtiShowV(text, len);
    } else {
        fwrite(text, 1, len, stdout);
        if (!dtiBatchV) fflush(stdout);
    }
    if (LogFile == nullptr || dtiLogFailedV) return;
    errno = 0;
    if (fwrite(text, 1, len, LogFile) == len && (dtiBatchV || fflush(LogFile) == 0)) return;
    dtiLogFailed(errno != 0 ? errno : EIO);
}

/*
 * dtiShowFlush --
 *     Ends a batch of lines: flushes standard output and the log.  A
 *     command's output arrives a pipe's buffer at a time, each holding
 *     many lines; two writes per line were most of the installer's own
 *     work while tar lists thousands of members.
 */
static void dtiShowFlush() {
    dtiBatchV = false;
    if (qxdtiShowV == nullptr) fflush(stdout);
    if (LogFile == nullptr || dtiLogFailedV) return;
    errno = 0;
    if (fflush(LogFile) != 0) dtiLogFailed(errno != 0 ? errno : EIO);
}

/*
 * printMessage --
 *     Shows a text to the user and copies it to the log, then frees it.
 * Side effects:
 *     Writes standard output (terminal interface) and the log.
 */
void printMessage(char* text)   // managed string, or null
{
    if (text == nullptr) return;
    dtiShow(text, strlen(text));
    qxStrFree(text);
}

/*
 * qxdtiLog --
 *     Copies a text to the log only (it is on the screen already).
 */
void qxdtiLog(const char* text) {
    if (LogFile == nullptr || dtiLogFailedV) return;
    fputs(text, LogFile);
    fflush(LogFile);
}

/*
 * qxdtiOpenLog --
 *     Creates (or empties) the log in the current directory.  A symbolic
 *     link of that name is never followed, and only a regular file is
 *     taken (opening a FIFO does not wait for a reader).
 * Results:
 *     The stream, or null.
 */
FILE* qxdtiOpenLog(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* log = fdopen(fd, "w");
    if (log == nullptr) close(fd);
    dtiLogFailedV = false;
    return log;
}

// printMessage of a text formatted from an argument list.
static void dtiVMessage(const char* format, va_list args) {
    char* text = nullptr;
    if (vasprintf(&text, format, args) < 0) return;
    printMessage(qxStrCpy(text));
    free(text);
}

// printMessage of a formatted text.
static void dtiMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void dtiMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dtiVMessage(format, args);
    va_end(args);
}

/*
 * callprintMessage --
 *     Output function of every command: shows and logs a copy of the line.
 */
void callprintMessage(qxWord,              // unused
                      const char* line)    // one output line with its newline
{
    printMessage(qxStrCpy(line));
}

/*
 * qxdtiQuote --
 *     Appends word to out quoted for the shell: in single quotes, each
 *     single quote of the word written as '\''.
 */
void qxdtiQuote(std::string& out,    // out: the command being built
                const char* word)    // any text
{
    out += '\'';
    for (const char* p = word; *p != '\0'; p++) {
        if (*p == '\'') {
            out += "'\\''";
        } else {
            out += *p;
        }
    }
    out += '\'';
}

/*
 * qxdtiCsh --
 *     A command quoted for "sh" (every word from outside in single quotes)
 *     as "/bin/csh" reads it: csh expands "!" even inside single quotes
 *     unless it is escaped, and takes a newline in them only escaped.
 */
std::string qxdtiCsh(const std::string& command) {
    std::string out;
    out.reserve(command.size());
    for (char c : command) {
        if (c == '!' || c == '\n') out += '\\';
        out += c;
    }
    return out;
}

/*
 * dtiProgram --
 *     The full path of a program found along "PATH", or its bare name when
 *     it is not found (the shell then reports the failure).
 */
static std::string dtiProgram(const char* name) {
    char path[VS_PATH_SIZE];
    if (vsFindExeInPath(name, path) == vsOk) return path;
    return name;
}

/*
 * ----------------------------------------------------------------------
 * File names
 * ----------------------------------------------------------------------
 */

/*
 * dtiCutAtExtension --
 *     The configuration path (only its last component with strip) cut
 *     just before its extension "zbicf", the "." kept, with ext appended.
 */
static std::string dtiCutAtExtension(const char* path, const char* ext, int strip) {
    std::string name(path);
    if (strip) {
        size_t slash = name.rfind('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
    }
    size_t at = std::string::npos;
    for (size_t i = 0; i + 5 <= name.size(); i++) {
        if (qxStrNicmp(name.c_str() + i, "zbicf", 5) == 0) at = i;
    }
    if (at != std::string::npos) {
        name.erase(at);
    } else {
        name += '.';
    }
    return name + ext;
}

/*
 * dtiFindArchive --
 *     The CD-ROM archive of a name: the name itself, else its last
 *     component upper-cased, else that with ";1" appended.
 * Results:
 *     True when found: real is the path, shown the name as shown to the
 *     user (with the ";1" escaped for the shell as "\;1").  False with the
 *     upper-cased name in shown.
 */
static bool dtiFindArchive(const std::string& name, std::string& real, std::string& shown) {
    real = shown = name;
    if (vsExists(name.c_str(), vsKindFile) == vsOk) return true;
    size_t slash = name.rfind('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    std::string upper = name;
    for (size_t i = from; i < upper.size(); i++) {
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = char(upper[i] - 'a' + 'A');
    }
    real = shown = upper;
    if (vsExists(upper.c_str(), vsKindFile) == vsOk) return true;
    if (vsExists((upper + ";1").c_str(), vsKindFile) == vsOk) {
        real = upper + ";1";
        shown = upper + "\\;1";
        return true;
    }
    return false;
}

// The end of the program when a CD-ROM archive is missing, on the screen
// and in the log.
[[noreturn]] static void dtiNoArchive(const std::string& shown) {
    std::string text = "ERROR: qxinstall: Unable to find file \"" + shown +
                       "\" for installation.\n\n"
                       "Please restart 'qxinstall' with the correct CD-ROM installation "
                       "directory.\n\n";
    fputs(text.c_str(), stdout);
    fflush(stdout);
    qxdtiLog(text.c_str());
    exit(1);
}

/*
 * generateFilename --
 *     The file of a volume with another extension: the configuration path
 *     (only its last component with strip) with ext in place of "zbicf".
 *     When installing from CD-ROM, an archive ("tar") lies in the CD-ROM
 *     directory; with cdLookup it is looked for there as it is, upper-cased
 *     and with ";1".
 * Results:
 *     A new managed string; for a found ";1" archive the name ends in
 *     "\;1", escaped for the shell.
 * Side effects:
 *     With cdLookup, ends the program with status 1 when the archive is
 *     not found.
 */
char* generateFilename(const char* path,    // configuration file path
                       const char* ext,     // the new extension
                       int strip,           // 1: keep only the last component
                       int cdLookup)        // 1: look the CD-ROM archive up
{
    std::string name = dtiCutAtExtension(path, ext, strip);
    if (Cdrom && strcmp(ext, "tar") == 0) name = std::string(o_cdrom_path) + "/" + name;
    if (!cdLookup) return qxStrCpy(name.c_str());
    std::string real, shown;
    if (!dtiFindArchive(name, real, shown)) dtiNoArchive(shown);
    return qxStrCpy(shown.c_str());
}

/*
 * ----------------------------------------------------------------------
 * Grouping the picked files by volume
 * ----------------------------------------------------------------------
 */

/*
 * dtiVolume --
 *     The volume record of a configuration path, made on first use.
 */
static InstallVolume* dtiVolume(const char* path) {
    for (void* p = qxDlistHead(InstallFiles); p != nullptr; p = qxDlistNxtElement(InstallFiles)) {
        InstallVolume* v = static_cast<InstallVolume*>(p);
        if (qxStrIcmp(v->volume, path) == 0) return v;
    }
    InstallVolume* v =
        static_cast<InstallVolume*>(qxMemCalloc(1, sizeof(InstallVolume), "InstallVolume"));
    v->volume = qxStrCpy(path);
    v->files = qxDlistCreate();
    v->moveList = qxDlistCreate();
    v->appendList = qxDlistCreate();
    qxDlistAddTail(InstallFiles, v);
    return v;
}

/*
 * dtiMemberName --
 *     The member name of a file entry (or of one piece of a
 *     joined one): the text after the first ":", else the whole.
 */
static const char* dtiMemberName(const char* spec) {
    const char* colon = strchr(spec, ':');
    return colon != nullptr ? colon + 1 : spec;
}

/*
 * dtiSeen --
 *     Tells whether the name was listed for the volume before, and
 *     remembers it.
 */
static bool dtiSeen(InstallVolume* v, const char* name) {
    std::string key = std::string(v->volume) + " " + name;
    if (qxSymFetch(SymTab, key.c_str()) != 0) return true;
    qxSymStore(SymTab, key.c_str(), 1);
    return false;
}

// The name a member has in the installation directory once moved flat:
// its last component.
static const char* dtiFlatName(const char* name) {
    std::string_view n(name);
    while (!n.empty() && n.back() == '/') n.remove_suffix(1);
    size_t slash = n.rfind('/');
    return slash == std::string_view::npos ? name : name + slash + 1;
}

/*
 * dtiGroupSpecs --
 *     Adds the members of a list of file entries to the volume.
 *     A plain entry's new name is extracted (and moved when flat);
 *     each new piece of a joined one also joins the volume's append list,
 *     the group closed by "#".  A flat group is joined where its pieces
 *     were moved to.
 */
static void dtiGroupSpecs(InstallVolume* v,       // the entry's volume
                          qxDlistList* specs,     // file entries
                          bool flat)              // moved flat
{
    if (specs == nullptr) return;
    for (qxDlistCell* c = specs->head.next; c != &specs->tail; c = c->next) {
        const char* spec = static_cast<const char*>(c->element);
        bool joined = strchr(spec, '+') != nullptr;
        std::string pieces(spec);
        for (size_t start = 0; start <= pieces.size();) {
            size_t plus = joined ? pieces.find('+', start) : std::string::npos;
            if (plus == std::string::npos) plus = pieces.size();
            std::string piece = pieces.substr(start, plus - start);
            if (piece.size() > ICF_TEXT_MAX) piece.resize(ICF_TEXT_MAX);
            start = plus + 1;
            const char* name = dtiMemberName(piece.c_str());
            if (*name == '\0' || dtiSeen(v, name)) continue;
            qxDlistAddTail(v->files, qxStrCpy(name));
            if (flat) qxDlistAddTail(v->moveList, qxStrCpy(name));
            if (joined) qxDlistAddTail(v->appendList, qxStrCpy(flat ? dtiFlatName(name) : name));
        }
        if (joined) qxDlistAddTail(v->appendList, qxStrCpy("#"));
    }
}

/*
 * qxdtiGroup --
 *     Groups one picked entry's files into its volume: the not-flat ones
 *     first, then the flat ones.  InstallFiles and SymTab must exist.
 */
void qxdtiGroup(IcfEntry* entry)   // a plain entry
{
    InstallVolume* v = dtiVolume(entry->path);
    dtiGroupSpecs(v, entry->notFlatFiles, false);
    dtiGroupSpecs(v, entry->flatFiles, true);
}

/*
 * ----------------------------------------------------------------------
 * Staying inside the installation directory
 * ----------------------------------------------------------------------
 */

// A file that no step may replace, resolved before anything is extracted:
// a command file of the chain (the one run), a configuration file, the log.
typedef struct DtiCmdFile {
    char* path;         // its real path (managed string)
    int present;        // 1: it existed then (a command file is run); 0: not
    dev_t dev;          // what it was then
    ino_t ino;
    const char* kind;   // "command file", "configuration file" or "log"
    int replaced;       // 1 once reported as replaced
    int fd;             // kept open, so that no new file can take its inode number; or -1
} DtiCmdFile;

static std::vector<DtiCmdFile*>* dtiCmdFilesV;           // the files kept from replacing
static std::map<std::string, std::string>* dtiMovedV;    // flat name -> where it came from

// printMessage of a formatted failure, counted.
static void dtiFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void dtiFailure(const char* format, ...) {
    InstallErrors++;
    va_list args;
    va_start(args, format);
    dtiVMessage(format, args);
    va_end(args);
}

/*
 * dtiLocalName --
 *     The name of a member in the installation directory as tar writes it:
 *     without leading "/".  A name with a ".." component, which tar does
 *     not extract, gives null, so no step reaches outside the directory.
 */
static const char* dtiLocalName(const char* name) {
    while (*name == '/') name++;
    for (const char* p = name; (p = strstr(p, "..")) != nullptr; p += 2) {
        bool startOk = p == name || p[-1] == '/';
        bool endOk = p[2] == '\0' || p[2] == '/';
        if (startOk && endOk) return nullptr;
    }
    return name;
}

// The real path of the current directory, the installation directory.
static std::string dtiRoot() {
    char real[PATH_MAX];
    return realpath(".", real) != nullptr ? real : "";
}

// Tells whether the real path real lies in the directory root or is it.
static bool dtiUnder(const std::string& real, const std::string& root) {
    if (root.empty() || real.compare(0, root.size(), root) != 0) return false;
    return real.size() == root.size() || root == "/" || real[root.size()] == '/';
}

/*
 * dtiInside --
 *     Tells whether the thing a relative path names lies inside the
 *     installation directory root: the real path of the directory holding
 *     it must.  A link at the end of the path is the thing itself, not
 *     what it points to.
 */
static bool dtiInside(const std::string& path, const std::string& root) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (dir.empty()) dir = "/";
    char real[PATH_MAX];
    return realpath(dir.c_str(), real) != nullptr && dtiUnder(real, root);
}

/*
 * dtiResolveCmdFile --
 *     Resolves a file that no step may replace (for a command file of the
 *     chain, before anything is extracted): its real path and what it is.
 *     Only the command file found now is ever run.
 */
static DtiCmdFile* dtiResolveCmdFile(const char* path,    // the file
                                     const char* kind)    // what it is, for messages
{
    DtiCmdFile* f = static_cast<DtiCmdFile*>(qxMemCalloc(1, sizeof(DtiCmdFile), "DtiCmdFile"));
    f->kind = kind;
    f->fd = -1;
    char real[PATH_MAX];
    struct stat st;
    if (realpath(path, real) != nullptr) {
        f->path = qxStrCpy(real);
        f->fd = open(real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } else {
        f->path = qxStrCpy(path);
    }
    if (f->fd >= 0 && fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode)) {
        f->present = 1;
        f->dev = st.st_dev;
        f->ino = st.st_ino;
    } else if (f->fd >= 0) {
        close(f->fd);
        f->fd = -1;
    }
    if (dtiCmdFilesV == nullptr) dtiCmdFilesV = new std::vector<DtiCmdFile*>;
    dtiCmdFilesV->push_back(f);
    return f;
}

/*
 * dtiStillThere --
 *     Tells whether a kept file that existed is still the file at its
 *     path (its inode is held open, so a new file cannot look like it).
 */
static bool dtiStillThere(const DtiCmdFile* f) {
    struct stat st;
    return lstat(f->path, &st) == 0 && st.st_dev == f->dev && st.st_ino == f->ino;
}

/*
 * dtiCmdFileAt --
 *     The kept file that a name of the installation directory would
 *     replace, or null.
 */
static DtiCmdFile* dtiCmdFileAt(const std::string& name,   // relative to the installation directory
                                const std::string& root,   // its real path
                                bool absent)               // name is known not to exist
{
    if (dtiCmdFilesV == nullptr) return nullptr;
    struct stat st;
    bool exists = !absent && lstat(name.c_str(), &st) == 0;
    std::string path = root + "/" + name;
    for (DtiCmdFile* f : *dtiCmdFilesV) {
        if (path == f->path) return f;
        if (exists && f->present && st.st_dev == f->dev && st.st_ino == f->ino) return f;
    }
    return nullptr;
}

/*
 * ----------------------------------------------------------------------
 * The in-process steps of a volume
 * ----------------------------------------------------------------------
 */

const char* qxdti_LocalName(const char* name) {
    return dtiLocalName(name);
}

/*
 * qxdtiCheck --
 *     Reports each member of the volume's check list that is missing after
 *     extraction, then deletes the list.
 */
void qxdtiCheck(InstallVolume* v) {
    if (v->checkFile == nullptr) return;
    FILE* in = v->checkStream;
    if (in != nullptr) {
        rewind(in);
    } else {
        in = fopen(v->checkFile, "r");
    }
    if (in != nullptr) {
        for (char* line; (line = qxDufsFgetline(in)) != nullptr;) {
            std::string name(line, strcspn(line, "\n"));
            if (name.size() > ICF_TEXT_MAX) name.resize(ICF_TEXT_MAX);
            const char* local = dtiLocalName(name.c_str());
            struct stat st;
            if (local == nullptr || *local == '\0' || stat(local, &st) != 0) {
                dtiFailure("NOTE: %s not found on tape.\n", name.c_str());
            }
        }
    }
    // The list is deleted by its name only while the name is still the
    // list: an extracted member of that name stays.
    struct stat mine, named;
    bool same = in == nullptr || v->checkStream == nullptr ||
                (fstat(fileno(in), &mine) == 0 && lstat(v->checkFile, &named) == 0 &&
                 mine.st_dev == named.st_dev && mine.st_ino == named.st_ino);
    if (in != nullptr) fclose(in);
    v->checkStream = nullptr;
    if (same) unlink(v->checkFile);
    qxStopRemoveTemp(v->checkFile);
}

/*
 * dtiRemoveDirs --
 *     Deletes the directory part of a relative path and then each of its
 *     parents, one level at a time, until a deletion fails.  Only real
 *     directories inside the installation directory are deleted.
 */
static void dtiRemoveDirs(std::string dir, const std::string& root) {
    for (;;) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        struct stat st;
        if (dir.empty() || lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            !dtiInside(dir, root) || rmdir(dir.c_str()) != 0) {
            return;
        }
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) return;
        dir.erase(slash);
    }
}

/*
 * dtiMoveOne --
 *     Moves one thing that is not a directory (a file, or a link as the
 *     link itself) into the installation directory under its last name.
 *     A later file of a name moved before replaces it, and says so.
 */
static void dtiMoveOne(const std::string& path,   // relative path of the thing
                       const std::string& root,   // real path of the installation directory
                       bool checked)              // the directory holding it is known inside
{
    qxStopCheck();
    std::string target = dtiFlatName(path.c_str());
    if (target == path) return;
    if (!checked && !dtiInside(path, root)) {
        dtiFailure("ERROR: qxinstall: %s lies outside the installation directory: not moved.\n",
                   path.c_str());
        return;
    }
    // Most targets are new: a rename that replaces nothing needs no look at
    // the target first (a kept file is then only refused by its name).  An
    // existing target is checked, and replaced, as before.
    bool moved = dtiCmdFileAt(target, root, true) == nullptr &&
                 renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    if (DtiCmdFile* f = moved ? nullptr : dtiCmdFileAt(target, root, false)) {
        dtiFailure("ERROR: qxinstall: %s not moved: it would replace the %s %s.\n",
                   path.c_str(), f->kind, f->path);
        return;
    }
    if (!moved && rename(path.c_str(), target.c_str()) != 0) {
        dtiFailure("ERROR: qxinstall: Cannot move %s to %s: %s.\n", path.c_str(), target.c_str(),
                   strerror(errno));
        return;
    }
    if (dtiMovedV == nullptr) dtiMovedV = new std::map<std::string, std::string>;
    auto [at, fresh] = dtiMovedV->try_emplace(target, path);
    if (!fresh) {
        dtiMessage("NOTE: %s replaces %s (moved from %s).\n", path.c_str(), target.c_str(),
                   at->second.c_str());
        at->second = path;
    }
}

/*
 * dtiMoveTree --
 *     Moves every file of a directory's tree flat into the installation
 *     directory: the directory's files (and links, as links), then each
 *     sub-directory's in turn, each deleted once emptied.  A link is never
 *     walked into.
 */
static void dtiMoveTree(const std::string& dir, const std::string& root) {
    if (!dtiInside(dir, root)) {
        dtiFailure("ERROR: qxinstall: %s lies outside the installation directory: not moved.\n",
                   dir.c_str());
        return;
    }
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (d == nullptr) {
        if (fd >= 0) close(fd);
        dtiFailure("ERROR: qxinstall: Cannot read directory %s: %s.\n", dir.c_str(),
                   strerror(errno));
        return;
    }
    std::vector<std::string> files, subdirs;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string path = dir + "/" + e->d_name;
        // The entry's type, when the file system gives it, spares a stat.
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (lstat(path.c_str(), &st) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
        }
        (isDir ? subdirs : files).push_back(path);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    std::sort(subdirs.begin(), subdirs.end());
    // The directory was found inside above; nothing else runs meanwhile.
    for (const std::string& f : files) dtiMoveOne(f, root, true);
    for (const std::string& sub : subdirs) {
        dtiMoveTree(sub, root);
        if (dtiInside(sub, root)) rmdir(sub.c_str());
    }
}

/*
 * qxdtiMove --
 *     Moves each name of the volume's move list flat into the installation
 *     directory (the current one): a directory's whole tree, or the thing
 *     itself; then deletes the emptied directories above it.  A missing
 *     name is skipped; nothing outside the directory is touched.
 */
void qxdtiMove(InstallVolume* v) {
    std::string root = dtiRoot();
    for (qxDlistCell* c = v->moveList->head.next; c != &v->moveList->tail; c = c->next) {
        qxStopCheck();
        const char* local = dtiLocalName(static_cast<const char*>(c->element));
        if (local == nullptr || *local == '\0') continue;
        std::string name(local);
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        struct stat st;
        if (lstat(name.c_str(), &st) != 0) continue;
        if (!dtiInside(name, root)) {
            dtiFailure("ERROR: qxinstall: %s lies outside the installation directory: not moved.\n",
                       name.c_str());
        } else if (S_ISDIR(st.st_mode)) {
            dtiMoveTree(name, root);
            dtiRemoveDirs(name, root);
        } else {
            dtiMoveOne(name, root, true);   // found inside just above
            size_t slash = name.rfind('/');
            if (slash != std::string::npos) dtiRemoveDirs(name.substr(0, slash), root);
        }
    }
}

/*
 * dtiAppendable --
 *     Tells whether a piece or target of a join may be used: a regular
 *     file (not a link) inside the installation directory.  Reports why
 *     not.
 */
static bool dtiAppendable(const char* name, const std::string& root) {
    struct stat st;
    if (!dtiInside(name, root)) {
        dtiFailure("ERROR: qxinstall: %s lies outside the installation directory: not joined.\n",
                   name);
        return false;
    }
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) {
        dtiFailure("ERROR: qxinstall: %s is not a regular file: not joined.\n", name);
        return false;
    }
    return true;
}

/*
 * dtiWriteAt --
 *     Writes all of buf at offset at of fd.
 * Results:
 *     0, or the errno of the failure (ENOSPC for a write that stored nothing).
 */
static int dtiWriteAt(int fd, const char* buf, size_t len, off_t at) {
    for (size_t done = 0; done < len;) {
        ssize_t put = pwrite(fd, buf + done, len - done, at + off_t(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        done += size_t(put);
    }
    return 0;
}

/*
 * dtiAppendFile --
 *     Appends the piece to the target, neither opened through a link, as
 *     files are appended everywhere in the framework: when the target ends
 *     in a control-Z (an old end-of-file mark) the piece is written over
 *     it.  The piece's first byte, the one that replaces the control-Z, is
 *     written last, once the rest is stored: a write that fails (a full
 *     disk) cuts the target back to its old length, so it is left as it
 *     was, the control-Z included.  The file system refuses a write it
 *     has no room for at once, and a network one at the close, so the copy
 *     is not forced to the disk: a join is as durable as the extraction.
 * Results:
 *     0, or the errno of the failure.
 */
static int dtiAppendFile(const char* piece, const char* target) {
    int in = open(piece, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    int out = open(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0) {
        int why = errno;
        close(in);
        return why;
    }
    struct stat si, so;
    int why = 0;
    if (fstat(in, &si) != 0 || fstat(out, &so) != 0) {
        why = errno;
    } else if (!S_ISREG(si.st_mode) || !S_ISREG(so.st_mode)) {
        why = EINVAL;
    }
    off_t at = so.st_size;   // where the piece goes
    if (why == 0 && so.st_size > 0) {
        char last = 0;
        ssize_t got = pread(out, &last, 1, so.st_size - 1);
        if (got < 0) why = errno;
        if (got == 1 && last == DTI_CTRL_Z) at--;
    }
    bool overMark = at < so.st_size;
    char first = 0;           // the piece's first byte, held back over a control-Z
    bool held = false;
    off_t next = overMark ? at + 1 : at;
    char buf[65536];
    while (why == 0) {
        if (qxStopSignalV != 0) why = EINTR;   // cut back below, then the installer ends
        if (why != 0) break;
        ssize_t got = read(in, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = errno;
        if (got <= 0) break;
        const char* data = buf;
        if (overMark && !held) {
            first = *data++;
            held = true;
        }
        size_t len = size_t(got) - size_t(data - buf);
        why = dtiWriteAt(out, data, len, next);
        next += off_t(len);
    }
    if (why == 0 && held) why = dtiWriteAt(out, &first, 1, at);
    if (why != 0 && S_ISREG(so.st_mode)) {
        // Nothing more can be done when these fail.
        if (ftruncate(out, so.st_size) != 0) {}
        const char mark = DTI_CTRL_Z;
        if (held && dtiWriteAt(out, &mark, 1, at) != 0) {}
    }
    close(in);
    if (close(out) != 0 && why == 0) why = errno;
    return why;
}

/*
 * qxdtiAppend --
 *     Joins the volume's split files: in each group the pieces after the
 *     target are appended to it in order.  The pieces stay in place.
 */
void qxdtiAppend(InstallVolume* v) {
    std::string root = dtiRoot();
    const char* target = nullptr;
    for (qxDlistCell* c = v->appendList->head.next; c != &v->appendList->tail; c = c->next) {
        qxStopCheck();
        const char* item = static_cast<const char*>(c->element);
        if (strcmp(item, "#") == 0) {
            target = nullptr;
            continue;
        }
        if (target == nullptr) {
            target = item;
            continue;
        }
        const char* localTarget = dtiLocalName(target);
        const char* localPiece = dtiLocalName(item);
        struct stat st;
        if (localTarget == nullptr || lstat(localTarget, &st) != 0) {
            dtiFailure("  File does not exist - %s\n", target);
        } else if (localPiece == nullptr || lstat(localPiece, &st) != 0) {
            dtiFailure("  File does not exist - %s\n", item);
        } else if (dtiAppendable(localTarget, root) && dtiAppendable(localPiece, root)) {
            dtiMessage("  Appending %s to %s\n", item, target);
            if (int why = dtiAppendFile(localPiece, localTarget)) {
                dtiFailure("ERROR: qxinstall: Cannot append %s to %s: %s.\n", item, target,
                           strerror(why));
            }
        }
    }
    qxicfFreeStrings(v->appendList);
    v->appendList = qxDlistCreate();
}

/*
 * ----------------------------------------------------------------------
 * Running one command
 * ----------------------------------------------------------------------
 */

#define DTI_TEXT_MAX 4096       // longest piece of an output line passed on
#define DTI_ERR_LINES 20        // error lines kept for a failure's report
#define DTI_LULL_NS 1000000     // pause after a short read of a command's output (1 ms)
// The longest single argument the system passes to a program, less a margin.
#define DTI_ARG_MAX (128 * 1024 - 64)

// One output stream of the running command.
typedef struct DtiStream {
    int fd;                     // its pipe, or -1 once closed
    bool error;                 // the error output (kept), else shown
    std::string pending;        // bytes after the last whole line
} DtiStream;

/*
 * dtiLines --
 *     Passes on the whole lines of a stream (and pieces of DTI_TEXT_MAX
 *     bytes of a longer one; at its end also the last partial line): the
 *     output is shown and logged, zero bytes and all; the error output
 *     keeps its last lines.
 */
static void dtiLines(DtiStream& st, bool atEnd, std::deque<std::string>& errTail) {
    size_t start = 0;
    struct BatchEnd {   // a failure passing leaves no batch open
        ~BatchEnd() { dtiBatchV = false; }
    } batchEnd;
    dtiBatchV = !st.error;
    for (;;) {
        size_t nl = st.pending.find('\n', start);
        size_t len = nl == std::string::npos ? st.pending.size() - start : nl + 1 - start;
        if (nl == std::string::npos && len < DTI_TEXT_MAX && !(atEnd && len > 0)) break;
        if (len > DTI_TEXT_MAX) len = DTI_TEXT_MAX;
        if (len == 0) break;
        if (st.error) {
            errTail.emplace_back(st.pending, start, len);
            if (errTail.size() > DTI_ERR_LINES) errTail.pop_front();
        } else {
            dtiShow(st.pending.data() + start, len);
        }
        start += len;
    }
    if (!st.error) dtiShowFlush();
    st.pending.erase(0, start);
}

/*
 * dtiScriptFile --
 *     Writes a command too long to be one argument of the shell into a new
 *     file of a private temporary directory, for the shell to read it.
 * Results:
 *     The file's path (registered as temporary), or "" with errno set.
 */
static std::string dtiScriptFile(const char* command) {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                      "/qxinstall.XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return "";
    qxStopAddTemp(dir.c_str());
    std::string path = dir + "/command.sh";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "";
    qxStopAddTemp(path.c_str());
    size_t left = strlen(command);
    for (const char* p = command; left > 0;) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int why = put < 0 ? errno : ENOSPC;
            close(fd);
            errno = why;
            return "";
        }
        p += put;
        left -= size_t(put);
    }
    close(fd);
    return path;
}

// Removes a command's script file and its directory.
static void dtiScriptDone(const std::string& path) {
    if (path.empty()) return;
    qxStopRemoveTemp(path.c_str());
    qxStopRemoveTemp(path.substr(0, path.rfind('/')).c_str());
}

/*
 * dtiSpawn --
 *     Starts "sh -c command" (the shell found along PATH) in a process
 *     group of its own, its input from /dev/null, its output and error
 *     output to the two pipes.  The child is started without copying the
 *     installer's memory (posix_spawn), so a start costs the same however
 *     large the installer has grown.
 * Results:
 *     The child's pid, or -1 with a message for the user in why.
 */
static pid_t dtiSpawn(const char* command, const std::string& script, int out[2], int err[2],
                      std::string& why) {
    char shell[VS_PATH_SIZE];
    if (vsFindExeInPath("sh", shell) != vsOk) {
        vipcErrAddVa(1268, "sh");
        qxErr* e = vipcErrGet();
        why = qxErrString(e, 0);
        qxErrDestroy(e);
        return -1;
    }
    const char* argv[] = {"sh", "-c", command, nullptr};
    if (!script.empty()) {
        argv[1] = script.c_str();
        argv[2] = nullptr;
    }
    // The child: the installer's own signals back to their defaults, none
    // blocked; output and error output first, so that a pipe end that is
    // descriptor 0 is taken before /dev/null replaces it.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, err[1], 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    sigset_t dfl, none;
    sigemptyset(&dfl);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE}) sigaddset(&dfl, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, shell, &files, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        why = strerror(failed);
        return -1;
    }
    return pid;
}

/*
 * dtiRun --
 *     Runs one command to its end: its output shown and logged line by
 *     line, the last lines of its error output kept.  A stopping signal
 *     ends the command's process group and the installer.
 * Results:
 *     The exit status (128 + the signal number for a command ended by a
 *     signal, with *signal set), or -1 when it could not be started (why
 *     holds the reason).
 */
static int dtiRun(const char* command, std::deque<std::string>& errTail, int* signal,
                  std::string& why) {
    *signal = 0;
    std::string script;
    if (strlen(command) >= DTI_ARG_MAX) {
        script = dtiScriptFile(command);
        if (script.empty()) {
            why = strerror(errno);
            return -1;
        }
    }
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        why = strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]}) {
            if (fd >= 0) close(fd);
        }
        dtiScriptDone(script);
        return -1;
    }
    sigset_t saved;
    qxStopBlock(&saved);
    pid_t pid = dtiSpawn(command, script, out, err, why);
    close(out[1]);
    close(err[1]);
    if (pid > 0) qxStopSetGroup(pid);
    DtiStream streams[2] = {{out[0], false, {}}, {err[0], true, {}}};
    bool lull = false;   // the last read was short: the output comes slowly
    while (pid > 0 && (streams[0].fd >= 0 || streams[1].fd >= 0)) {
        struct pollfd fds[2];
        DtiStream* which[2];
        nfds_t n = 0;
        for (DtiStream& st : streams) {
            if (st.fd < 0) continue;
            fds[n] = {st.fd, POLLIN, 0};
            which[n++] = &st;
        }
        // After a short read, a pause lets the command write on: a program
        // that writes a line at a time (tar listing its members) would
        // otherwise wake the installer, and pay for the wake-up, at every
        // line.  A full read goes on at once, so output is never held back
        // long nor slowed while it floods.
        static const struct timespec pause = {0, DTI_LULL_NS};
        if (lull) {
            lull = false;
            if (ppoll(nullptr, 0, &pause, &saved) < 0 && errno == EINTR && qxStopSignalV != 0) {
                qxStopInterrupted();
            }
        }
        if (ppoll(fds, n, nullptr, &saved) < 0) {
            if (errno == EINTR && qxStopSignalV != 0) qxStopInterrupted();
            continue;
        }
        for (nfds_t i = 0; i < n; i++) {
            if (fds[i].revents == 0) continue;
            char buf[DTI_TEXT_MAX];
            ssize_t got = read(which[i]->fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                which[i]->pending.append(buf, size_t(got));
                dtiLines(*which[i], false, errTail);
                if (size_t(got) < sizeof buf) lull = true;
                continue;
            }
            close(which[i]->fd);
            which[i]->fd = -1;
            dtiLines(*which[i], true, errTail);
        }
    }
    for (DtiStream& st : streams) {
        if (st.fd >= 0) close(st.fd);
    }
    qxStopUnblock(&saved);
    int status = -1;
    if (pid > 0) {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0) {
            if (errno != EINTR) break;
            qxStopCheck();
        }
        qxStopSetGroup(0);
        qxStopCheck();
        if (WIFSIGNALED(raw)) {
            *signal = WTERMSIG(raw);
            status = 128 + *signal;
        } else {
            status = WEXITSTATUS(raw);
        }
    }
    dtiScriptDone(script);
    return status;
}

/*
 * ----------------------------------------------------------------------
 * Building and running the chain
 * ----------------------------------------------------------------------
 */

// The chain being run.
static qxDlistCell* dtiCellV;           // the last element of Commands taken, or null
static const char* dtiStepV;            // what the command about to run does, or null
static bool dtiStartingV;               // inside a start
static bool dtiEndedV;                  // the command started has ended

/*
 * dtiCheckFile --
 *     Writes the volume's member names, one per line as listed, to a new
 *     check file of a unique name in the installation directory, made
 *     afresh (never an existing file) and kept open for the check step.
 * Results:
 *     The file's name (managed string), or null when it cannot be made.
 */
static char* dtiCheckFile(InstallVolume* v) {
    std::string name = dtiCutAtExtension(v->volume, "", 1);
    if (!name.empty() && name.back() == '.') name.pop_back();
    name = dtiRoot() + "/" + name + ".XXXXXX.chk";
    int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return nullptr;
    qxStopAddTemp(name.c_str());
    FILE* out = fdopen(fd, "w+");
    if (out == nullptr) {
        close(fd);
        qxStopRemoveTemp(name.c_str());
        return nullptr;
    }
    for (qxDlistCell* c = v->files->head.next; c != &v->files->tail; c = c->next) {
        fprintf(out, "%s\n", static_cast<const char*>(c->element));
    }
    fflush(out);
    v->checkStream = out;
    return qxStrCpy(name.c_str());
}

/*
 * dtiDevice --
 *     A device path as the chain uses it from the installation directory:
 *     a relative one is taken from the start directory.
 */
static std::string dtiDevice(const char* device) {
    if (device == nullptr) return "";
    if (device[0] == '/' || device[0] == '\0') return device;
    return std::string(ExePath) + device;
}

/*
 * dtiResolveTestArchives --
 *     Test mode ("QXINSTALL_TEST" set, installing from tape): a volume
 *     whose archive lies beside the device named, under the volume's
 *     configuration file name with the extension "tar" (tape2.zbicf:
 *     tape2.tar), is extracted from that file, so that a distribution of
 *     several volumes installs from one folder of archives.  A volume
 *     without one is read from the device, as from a real tape.
 */
static void dtiResolveTestArchives() {
    if (getenv("QXINSTALL_TEST") == nullptr || o_drive == nullptr) return;
    std::string drive(o_drive);
    size_t slash = drive.rfind('/');
    std::string folder = slash == std::string::npos ? "" : drive.substr(0, slash + 1);
    for (void* p = qxDlistHead(InstallFiles); p != nullptr; p = qxDlistNxtElement(InstallFiles)) {
        InstallVolume* v = static_cast<InstallVolume*>(p);
        std::string shown = folder + dtiCutAtExtension(v->volume, "tar", 1);
        std::string path = dtiDevice(shown.c_str());
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        v->archiveShown = qxStrCpy(shown.c_str());
        v->archivePath = qxStrCpy(path.c_str());
    }
}

/*
 * dtiResolveArchives --
 *     From CD-ROM: finds every volume's archive before anything is run or
 *     written, so that a missing one ends the program with nothing done.
 *     The archive paths are made absolute, since the chain runs in the
 *     installation directory.
 */
static void dtiResolveArchives() {
    if (!Cdrom) {
        dtiResolveTestArchives();
        return;
    }
    for (void* p = qxDlistHead(InstallFiles); p != nullptr; p = qxDlistNxtElement(InstallFiles)) {
        InstallVolume* v = static_cast<InstallVolume*>(p);
        std::string name = std::string(o_cdrom_path) + "/" + dtiCutAtExtension(v->volume, "tar", 1);
        std::string real, shown;
        if (!dtiFindArchive(name, real, shown)) dtiNoArchive(shown);
        char abs[VS_PATH_SIZE];
        v->archiveShown = qxStrCpy(shown.c_str());
        v->archivePath = qxStrCpy(vsAbsPath2(real.c_str(), abs) == vsOk ? abs : real.c_str());
    }
}

// Appends a step's label and its command to the command list.
static void dtiAddStep(const std::string& label, const std::string& command) {
    qxDlistAddTail(Commands, qxStrCpy(DTI_STEP_MARKER));
    qxDlistAddTail(Commands, qxStrCpy(label.c_str()));
    qxDlistAddTail(Commands, qxStrCpy(command.c_str()));
}

/*
 * dtiKeepDistribution --
 *     Keeps every configuration file read, and the log, from being
 *     replaced by a step (the installation directory may be the start
 *     directory).
 */
static void dtiKeepDistribution() {
    std::set<std::string> seen;
    for (qxDlistCell* mc = MenuList != nullptr ? MenuList->head.next : nullptr;
         mc != nullptr && mc != &MenuList->tail; mc = mc->next) {
        qxDlistList* entries = static_cast<IcfMenu*>(mc->element)->entries;
        for (qxDlistCell* ec = entries->head.next; ec != &entries->tail; ec = ec->next) {
            const char* path = static_cast<IcfEntry*>(ec->element)->path;
            if (seen.insert(path).second) dtiResolveCmdFile(path, "configuration file");
        }
    }
    struct stat st;
    if (LogFile != nullptr && fstat(fileno(LogFile), &st) == 0) {
        DtiCmdFile* log = dtiResolveCmdFile((std::string(ExePath) + "/install.log").c_str(), "log");
        log->present = 1;
        log->dev = st.st_dev;
        log->ino = st.st_ino;
    }
}

/*
 * dtiCheckKept --
 *     Reports each configuration file, and the log, that an extraction has
 *     replaced (tar writes where the archive says; the installation
 *     directory may be the start directory).  A replaced command file is
 *     refused when its turn comes.
 */
static void dtiCheckKept() {
    if (dtiCmdFilesV == nullptr) return;
    for (DtiCmdFile* f : *dtiCmdFilesV) {
        if (!f->present || f->replaced || strcmp(f->kind, "command file") == 0) continue;
        if (dtiStillThere(f)) continue;
        f->replaced = 1;
        dtiFailure("ERROR: qxinstall: The %s %s was replaced during the installation.\n", f->kind,
                   f->path);
    }
}

/*
 * dtiBuildChain --
 *     Fills Commands for every volume: positioning, extraction, the steps
 *     (marker and record), the command file; then "global.zbiff".  The
 *     command files are resolved here, before anything is extracted.
 * Results:
 *     False when the installation directory cannot be entered (reported).
 * Side effects:
 *     Makes the installation directory the current one; writes the check
 *     files; shows the extraction messages.
 */
static bool dtiBuildChain() {
    dtiResolveArchives();
    std::string drive = dtiDevice(o_drive), norew = dtiDevice(o_norew_drive);
    for (void* p = qxDlistHead(InstallFiles); p != nullptr; p = qxDlistNxtElement(InstallFiles)) {
        InstallVolume* v = static_cast<InstallVolume*>(p);
        char* cmdFile = generateFilename(v->volume, "zbiff", 0, 0);
        v->cmdFile = dtiResolveCmdFile(cmdFile, "command file");
        qxStrFree(cmdFile);
    }
    DtiCmdFile* global =
        dtiResolveCmdFile((std::string(ExePath) + "/global.zbiff").c_str(), "command file");
    dtiKeepDistribution();
    if (vsSetdef(o_rootpath) != vsOk) {
        dtiFailure("ERROR: qxinstall: Cannot enter installation directory \"%s\".\n", o_rootpath);
        return false;
    }
    std::string mt = dtiProgram("mt"), tar = dtiProgram("tar");
    bool position = !Cdrom && getenv("QXINSTALL_TEST") == nullptr;
    for (void* p = qxDlistHead(InstallFiles); p != nullptr; p = qxDlistNxtElement(InstallFiles)) {
        InstallVolume* v = static_cast<InstallVolume*>(p);
        std::string cmd;
        if (position) {
            qxdtiQuote(cmd, mt.c_str());
            cmd += " -f ";
            qxdtiQuote(cmd, norew.c_str());
            cmd += " fsf";
            dtiAddStep("Tape positioning \"mt -f " + norew + " fsf\"", cmd);
            cmd.clear();
        }
        const char* archive = v->archiveShown != nullptr ? v->archiveShown : o_drive;
        dtiMessage("\nExtracting files from %s\n\n", archive);
        qxdtiQuote(cmd, tar.c_str());
        cmd += " xvf ";
        qxdtiQuote(cmd, v->archivePath != nullptr ? v->archivePath : drive.c_str());
        cmd += " --";
        for (qxDlistCell* c = v->files->head.next; c != &v->files->tail; c = c->next) {
            std::string name(static_cast<const char*>(c->element));
            if (name.size() > 1 && name.back() == '/') name.pop_back();
            cmd += ' ';
            qxdtiQuote(cmd, name.c_str());
        }
        dtiAddStep("Extraction \"tar xvf " + std::string(archive) + "\"", cmd);
        v->checkFile = dtiCheckFile(v);
        if (v->checkFile == nullptr) {
            dtiFailure("ERROR: qxinstall: Cannot create the check list of %s: %s.\n", v->volume,
                       strerror(errno));
        }
        qxDlistAddTail(Commands, qxStrCpy(DTI_MISC_MARKER));
        qxDlistAddTail(Commands, v);
        qxDlistAddTail(Commands, qxStrCpy(DTI_CMDFILE_MARKER));
        qxDlistAddTail(Commands, v->cmdFile);
    }
    qxDlistAddTail(Commands, qxStrCpy(DTI_CMDFILE_MARKER));
    qxDlistAddTail(Commands, global);
    return true;
}

// The window interface's running command.
static bool dtiRunningV;                // a chain is running
static std::string* dtiWinStepV;        // what it does, for the report
static std::string* dtiWinScriptV;      // its script file, or empty
static DtiStream* dtiWinErrV;           // its error output after the last whole line
static std::deque<std::string>* dtiWinErrTailV;   // the last lines of its error output

bool qxdtiRunning() {
    return dtiRunningV;
}

/*
 * dtiReport --
 *     Reports a command that failed or could not be started in one line,
 *     the step, the command and how it ended, followed by the last lines
 *     of its error output.
 */
static void dtiReport(const char* step, int status, int signal, const std::string& why,
                      std::deque<std::string>& errTail) {
    if (status < 0) {
        dtiFailure("ERROR: qxinstall: %s could not be started: %s\n", step, why.c_str());
    } else if (signal != 0) {
        dtiFailure("ERROR: qxinstall: %s was ended by signal %d (%s).\n", step, signal,
                   strsignal(signal));
    } else if (status != 0) {
        dtiFailure("ERROR: qxinstall: %s ended with exit status %d.\n", step, status);
    }
    if (status != 0) {
        for (std::string& line : errTail) {
            if (line.back() != '\n') line += '\n';
            line.insert(0, "    ");
            dtiShow(line.data(), line.size());
        }
    }
}

/*
 * dtiWinStart --
 *     Starts one command of the chain in the window interface: through
 *     "/bin/csh", without waiting (a command too long to be one argument
 *     goes to "sh" in a script file).  Its end comes later to qxdtiEnded.
 * Results:
 *     True when it runs; false when it could not be started (reported).
 */
static bool dtiWinStart(const char* command, const char* step) {
    if (dtiWinStepV == nullptr) {
        dtiWinStepV = new std::string;
        dtiWinScriptV = new std::string;
        dtiWinErrV = new DtiStream{-1, true, {}};
        dtiWinErrTailV = new std::deque<std::string>;
    }
    *dtiWinStepV = step;
    dtiWinScriptV->clear();
    dtiWinErrV->pending.clear();
    dtiWinErrTailV->clear();
    std::string why, line;
    if (strlen(command) >= DTI_ARG_MAX) {
        *dtiWinScriptV = dtiScriptFile(command);
        if (dtiWinScriptV->empty()) why = strerror(errno);
        char shell[VS_PATH_SIZE];
        if (why.empty() && vsFindExeInPath("sh", shell) != vsOk) why = "sh not found";
        if (why.empty()) {
            qxdtiQuote(line, shell);
            line += ' ';
            qxdtiQuote(line, dtiWinScriptV->c_str());
        }
    } else {
        line = command;
    }
    // Every command of the chain is one program with its arguments: run
    // through "setsid" it leads a process group of its own, which a stop
    // ends with everything it started.
    char setsid[VS_PATH_SIZE];
    if (why.empty() && vsFindExeInPath("setsid", setsid) == vsOk) {
        std::string led = "exec ";
        qxdtiQuote(led, setsid);
        line = led + " " + line;
    }
    int pid = -1;
    if (why.empty()) pid = qxdtiWindowV->start(qxdtiCsh(line).c_str(), why);
    if (pid > 0) {
        qxStopSetGroup(pid);
        return true;
    }
    dtiScriptDone(*dtiWinScriptV);
    dtiReport(step, -1, 0, why, *dtiWinErrTailV);
    return false;
}

/*
 * qxdtiOutput, qxdtiErrorOutput --
 *     A piece of the window interface's running command's output (shown
 *     and logged as it comes) or error output (its last lines kept).
 */
void qxdtiOutput(const char* text) {
    dtiShow(text, strlen(text));
}

void qxdtiErrorOutput(const char* text) {
    if (dtiWinErrV == nullptr) return;
    dtiWinErrV->pending += text;
    dtiLines(*dtiWinErrV, false, *dtiWinErrTailV);
}

/*
 * dtiStart --
 *     Runs one command of the chain, with its output shown and logged.  A
 *     command that fails (or cannot be started) is reported, and the chain
 *     goes on.
 */
static void dtiStart(const char* command,   // the shell command
                     const char* step)      // what it does, for the report
{
    dtiEndedV = false;
    if (qxdtiWindowV != nullptr) {
        // The command runs as a subprocess of the event loop; its end
        // arrives later.
        if (!dtiWinStart(command, step)) dtiEndedV = true;
        return;
    }
    dtiStartingV = true;
    std::deque<std::string> errTail;
    std::string why;
    int signal = 0;
    int status = dtiRun(command, errTail, &signal, why);
    dtiStartingV = false;
    dtiReport(step, status, signal, why, errTail);
    doNextCmd(0, status);
}

/*
 * qxdtiEnded --
 *     The end of the window interface's running command: reported when it
 *     failed, then the chain goes on.
 */
void qxdtiEnded(int status, int signal) {
    if (!dtiRunningV || dtiWinErrV == nullptr) return;
    qxStopSetGroup(0);
    dtiLines(*dtiWinErrV, true, *dtiWinErrTailV);
    dtiScriptDone(*dtiWinScriptV);
    dtiReport(dtiWinStepV->c_str(), signal != 0 ? 128 + signal : status, signal, "",
              *dtiWinErrTailV);
    doNextCmd(0, status);
}

/*
 * dtiOutcome --
 *     The window interface's last line of an installation, on standard
 *     output, in the transcript and in the log.
 */
static void dtiOutcome() {
    InstallFailed = InstallErrors != 0;
    const char* line = InstallErrors != 0 ? "Installation Completed With Errors\n"
                                          : "Installation Completed Successfully\n";
    fputs(line, stdout);
    fflush(stdout);
    printMessage(qxStrCpy(line));
}

/*
 * dtiFinish --
 *     The end of the chain.  In the window interface the commands are
 *     enabled again, then the outcome is told.
 */
static void dtiFinish() {
    dtiRunningV = false;
    if (qxdtiWindowV == nullptr) return;
    qxdtiWindowV->busy(0);
    dtiOutcome();
}

// The next element of the command list, or null at its end.
static void* dtiTake() {
    qxDlistCell* next = dtiCellV == nullptr ? Commands->head.next : dtiCellV->next;
    if (next == &Commands->tail) return nullptr;
    dtiCellV = next;
    return next->element;
}

/*
 * dtiRunCmdFile --
 *     Runs a command file of the chain: only the file resolved before the
 *     extraction, and only while it is still that file.
 */
static void dtiRunCmdFile(DtiCmdFile* f) {
    if (!f->present) {
        dtiEndedV = true;   // a command file the distribution lacks: nothing to run
        return;
    }
    if (!dtiStillThere(f)) {
        dtiFailure("ERROR: qxinstall: Command file %s was replaced during the installation: "
                   "not run.\n", f->path);
        dtiEndedV = true;
        return;
    }
    std::string command, step = std::string("Command file \"") + f->path + "\"";
    qxdtiQuote(command, f->path);
    dtiStart(command.c_str(), step.c_str());
}

/*
 * dtiAdvance --
 *     Takes the elements of the command list after the last one taken:
 *     runs the steps of each volume marker and starts the next command,
 *     going on as long as the commands started have already ended.
 */
static void dtiAdvance() {
    for (;;) {
        qxStopCheck();
        const char* elem = static_cast<const char*>(dtiTake());
        if (elem == nullptr) {
            dtiFinish();
            return;
        }
        if (qxStrIcmp(elem, DTI_MISC_MARKER) == 0) {
            InstallVolume* v = static_cast<InstallVolume*>(dtiTake());
            if (v == nullptr) return dtiFinish();
            dtiCheckKept();
            qxdtiCheck(v);
            qxdtiMove(v);
            qxdtiAppend(v);
            continue;
        }
        if (strcmp(elem, DTI_CMDFILE_MARKER) == 0) {
            DtiCmdFile* f = static_cast<DtiCmdFile*>(dtiTake());
            if (f == nullptr) return dtiFinish();
            dtiRunCmdFile(f);
        } else if (strcmp(elem, DTI_STEP_MARKER) == 0) {
            dtiStepV = static_cast<const char*>(dtiTake());
            continue;
        } else {
            dtiStart(elem, dtiStepV != nullptr ? dtiStepV : elem);
            dtiStepV = nullptr;
        }
        if (!dtiEndedV) return;
    }
}

/*
 * doNextCmd --
 *     The end of a command of the chain (reported by its start already):
 *     goes on with the chain.
 */
void doNextCmd(qxWord,   // unused
               int)      // exit status; -1 when not started
{
    dtiEndedV = true;
    if (dtiStartingV) return;   // the starting loop goes on
    dtiAdvance();
}

/*
 * dtiFreeRun --
 *     Frees what the last installation made: the command list (its markers
 *     and step texts; the volumes and command files it names are owned
 *     elsewhere), the volumes with their lists, and the kept files, whose
 *     descriptors are closed.  The window interface installs again and
 *     again in one process.
 */
static void dtiFreeRun() {
    if (Commands != nullptr) {
        for (qxDlistCell* c = Commands->head.next; c != &Commands->tail; c = c->next) {
            char* marker = static_cast<char*>(c->element);
            int owned = strcmp(marker, DTI_STEP_MARKER) == 0 ? 2 : 0;   // label and command
            bool data = qxStrIcmp(marker, DTI_MISC_MARKER) == 0 ||
                        strcmp(marker, DTI_CMDFILE_MARKER) == 0;
            qxStrFree(marker);
            for (; owned > 0 && c->next != &Commands->tail; owned--) {
                c = c->next;
                qxStrFree(static_cast<char*>(c->element));
            }
            if (data && c->next != &Commands->tail) c = c->next;
        }
        qxDlistFreeList(Commands);
        Commands = nullptr;
    }
    if (InstallFiles != nullptr) {
        for (qxDlistCell* c = InstallFiles->head.next; c != &InstallFiles->tail; c = c->next) {
            InstallVolume* v = static_cast<InstallVolume*>(c->element);
            if (v->checkStream != nullptr) fclose(v->checkStream);
            qxStrFree(v->volume);
            qxStrFree(v->checkFile);
            qxStrFree(v->archiveShown);
            qxStrFree(v->archivePath);
            qxicfFreeStrings(v->files);
            qxicfFreeStrings(v->moveList);
            qxicfFreeStrings(v->appendList);
            qxMemFree(v);
        }
        qxDlistFreeList(InstallFiles);
        InstallFiles = nullptr;
    }
    if (dtiCmdFilesV != nullptr) {
        for (DtiCmdFile* f : *dtiCmdFilesV) {
            if (f->fd >= 0) close(f->fd);
            qxStrFree(f->path);
            qxMemFree(f);
        }
        delete dtiCmdFilesV;
        dtiCmdFilesV = nullptr;
    }
}

/*
 * disktape --
 *     Installs the selected entries: groups their files by volume, builds
 *     the chain and runs it (in the terminal interface, to its end).
 * Side effects:
 *     Makes the installation directory the current one; sets InstallErrors.
 */
void disktape(void* installCmd,   // the window interface's commands, or null
              void* clearCmd)
{
    if (dtiRunningV) return;   // one installation at a time
    InstallButton = installCmd;
    ClearButton = clearCmd;
    InstallErrors = 0;
    dtiFreeRun();
    InstallFiles = qxDlistCreate();
    Commands = qxDlistCreate();
    delete dtiMovedV;
    dtiMovedV = nullptr;
    SymTab = qxSymCreate(1011, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    for (void* p = qxDlistHead(SelectedEntries); p != nullptr;
         p = qxDlistNxtElement(SelectedEntries)) {
        qxdtiGroup(static_cast<IcfEntry*>(p));
    }
    qxSymDestroy(SymTab, nullptr);
    SymTab = nullptr;
    if (!dtiBuildChain()) {
        if (qxdtiWindowV != nullptr) dtiOutcome();
        return;
    }
    dtiRunningV = true;
    if (qxdtiWindowV != nullptr) qxdtiWindowV->busy(1);
    dtiCellV = nullptr;
    dtiAdvance();
}
