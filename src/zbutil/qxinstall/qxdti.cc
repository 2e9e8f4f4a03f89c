// qxdti.cc -- the installation chain: the picked entries' files grouped by
// volume and installed by a chain of shell commands and in-process steps.
//
// In the terminal interface each command is run and waited for; its end
// calls doNextCmd, which runs the steps that are due and starts the next
// command.  A waited start reports the end from inside the start, so the
// chain is driven by a loop here (dtiAdvance) rather than by nested
// starts: however long the chain, the stack does not grow.

#include "qxdti.h"

#include "qxDufs.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "vipcErr.h"
#include "vipcSubp.h"
#include "vsDir.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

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

// The chain being run.
static qxDlistCell* dtiCellV;           // the last element of Commands taken, or null
static const char* dtiCmdFileV;         // the command file being run, or null
static bool dtiStartingV;               // inside a start
static bool dtiEndedV;                  // the command started has ended

/*
 * ----------------------------------------------------------------------
 * Messages and shell words
 * ----------------------------------------------------------------------
 */

/*
 * printMessage --
 *     Shows a text to the user and copies it to the log, then frees it.
 * Side effects:
 *     Writes standard output (terminal interface) and the log.
 */
void printMessage(char* text)   // managed string, or null
{
    if (text == nullptr) return;
    // In the window interface the text goes to the script function
    // "print_to_shell" of the facility "qxinstall".
    fputs(text, stdout);
    if (LogFile != nullptr) {
        fputs(text, LogFile);
        fflush(LogFile);
    }
    qxStrFree(text);
}

// printMessage of a formatted text.
static void dtiMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void dtiMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    int n = vasprintf(&text, format, args);
    va_end(args);
    if (n < 0) return;
    printMessage(qxStrCpy(text));
    free(text);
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

// The end of the program when a CD-ROM archive is missing.
[[noreturn]] static void dtiNoArchive(const std::string& shown) {
    printf("ERROR: qxinstall: Unable to find file \"%s\" for installation.\n", shown.c_str());
    printf("\n");
    printf("Please restart 'qxinstall' with the correct CD-ROM installation directory.\n");
    printf("\n");
    fflush(stdout);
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
 * The in-process steps of a volume
 * ----------------------------------------------------------------------
 */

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
    FILE* in = fopen(v->checkFile, "r");
    if (in != nullptr) {
        for (char* line; (line = qxDufsFgetline(in)) != nullptr;) {
            std::string name(line, strcspn(line, "\n"));
            if (name.size() > ICF_TEXT_MAX) name.resize(ICF_TEXT_MAX);
            const char* local = dtiLocalName(name.c_str());
            if (local == nullptr || *local == '\0' || vsExists(local, vsKindAny) != vsOk) {
                dtiMessage("NOTE: %s not found on tape.\n", name.c_str());
                InstallErrors++;
            }
        }
        fclose(in);
    }
    vsDelete(v->checkFile, vsKindFile);
}

/*
 * dtiRemoveDirs --
 *     Deletes the directory part of a relative path and then each of its
 *     parents, one level at a time, until a deletion fails.
 */
static void dtiRemoveDirs(std::string dir) {
    for (;;) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        if (dir.empty() || vsDelete(dir.c_str(), vsKindDir) != vsOk) return;
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) return;
        dir.erase(slash);
    }
}

/*
 * dtiMoveFile --
 *     Moves a file into the installation directory (the current one)
 *     under its name and extension.
 */
static void dtiMoveFile(const char* path) {
    char name[VS_PATH_SIZE], ext[VS_PATH_SIZE], target[VS_PATH_SIZE];
    if (vsParse(path, nullptr, nullptr, name, ext) != vsOk) return;
    if (vsMerge(target, nullptr, nullptr, name, ext) != vsOk) return;
    if (strcmp(target, path) != 0) vsRename(path, target);
}

// vsDirForEachFile callback: moves one file of a tree.
static int dtiMoveEntry(qxWord, const char* dir, const char* name, long, long, int) {
    std::string path = std::string(dir) + name;
    dtiMoveFile(path.c_str());
    return 1;
}

/*
 * dtiMoveTree --
 *     Moves every file of a directory's tree flat into the installation
 *     directory: the directory's files, then each sub-directory's in turn,
 *     each sub-directory deleted once emptied.
 */
static void dtiMoveTree(const std::string& dir) {
    vsDirForEachFile(dir.c_str(), nullptr, vsKindFile, dtiMoveEntry, 0);
    std::vector<std::string> subdirs;
    vsDirForEachFile(dir.c_str(), nullptr, vsKindDir,
                     [](qxWord arg, const char* d, const char* name, long, long, int) {
                         reinterpret_cast<std::vector<std::string>*>(arg)->push_back(
                             std::string(d) + name);
                         return 1;
                     },
                     qxWord(&subdirs));
    for (const std::string& sub : subdirs) {
        dtiMoveTree(sub);
        vsDelete(sub.c_str(), vsKindDir);
    }
}

/*
 * qxdtiMove --
 *     Moves each name of the volume's move list flat into the installation
 *     directory: a directory's whole tree, or a file; then deletes the
 *     emptied directories above it.  A missing name is skipped.
 */
void qxdtiMove(InstallVolume* v) {
    for (qxDlistCell* c = v->moveList->head.next; c != &v->moveList->tail; c = c->next) {
        const char* local = dtiLocalName(static_cast<const char*>(c->element));
        if (local == nullptr || *local == '\0') continue;
        std::string name(local);
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        if (vsExists(name.c_str(), vsKindDir) == vsOk) {
            dtiMoveTree(name);
            dtiRemoveDirs(name);
        } else if (vsExists(name.c_str(), vsKindFile) == vsOk) {
            dtiMoveFile(name.c_str());
            size_t slash = name.rfind('/');
            if (slash != std::string::npos) dtiRemoveDirs(name.substr(0, slash));
        }
    }
}

/*
 * qxdtiAppend --
 *     Joins the volume's split files: in each group the pieces after the
 *     target are appended to it in order.  The pieces stay in place.
 */
void qxdtiAppend(InstallVolume* v) {
    const char* target = nullptr;
    for (qxDlistCell* c = v->appendList->head.next; c != &v->appendList->tail; c = c->next) {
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
        if (localTarget == nullptr || vsExists(localTarget, vsKindFile) != vsOk) {
            dtiMessage("  File does not exist - %s\n", target);
            InstallErrors++;
        } else if (localPiece == nullptr || vsExists(localPiece, vsKindFile) != vsOk) {
            dtiMessage("  File does not exist - %s\n", item);
            InstallErrors++;
        } else {
            dtiMessage("  Appending %s to %s\n", item, target);
            if (vsAppend(localPiece, localTarget) != vsOk) InstallErrors++;
        }
    }
    for (void* p = qxDlistHead(v->appendList); p != nullptr; p = qxDlistNxtElement(v->appendList)) {
        qxStrFree(static_cast<char*>(p));
    }
    qxDlistFreeList(v->appendList);
    v->appendList = qxDlistCreate();
}

/*
 * ----------------------------------------------------------------------
 * Building and running the chain
 * ----------------------------------------------------------------------
 */

/*
 * dtiCheckFile --
 *     Writes the volume's member names, one per line as listed, to a new
 *     check file of a unique name in the installation directory.
 * Results:
 *     The file's name (managed string), or null when it cannot be made.
 */
static char* dtiCheckFile(InstallVolume* v) {
    std::string name = dtiCutAtExtension(v->volume, "", 1);
    if (!name.empty() && name.back() == '.') name.pop_back();
    name += ".XXXXXX.chk";
    int fd = mkstemps(name.data(), 4);
    if (fd < 0) return nullptr;
    FILE* out = fdopen(fd, "w");
    if (out == nullptr) {
        close(fd);
        vsDelete(name.c_str(), vsKindFile);
        return nullptr;
    }
    for (qxDlistCell* c = v->files->head.next; c != &v->files->tail; c = c->next) {
        fprintf(out, "%s\n", static_cast<const char*>(c->element));
    }
    fclose(out);
    return qxStrCpy(name.c_str());
}

/*
 * dtiResolveArchives --
 *     From CD-ROM: finds every volume's archive before anything is run or
 *     written, so that a missing one ends the program with nothing done.
 *     The archive paths are made absolute, since the chain runs in the
 *     installation directory.
 */
static void dtiResolveArchives() {
    if (!Cdrom) return;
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
 * dtiBuildChain --
 *     Fills Commands for every volume: positioning, extraction, the steps
 *     (marker and record), the command file; then "global.zbiff".
 * Results:
 *     False when the installation directory cannot be entered (reported).
 * Side effects:
 *     Makes the installation directory the current one; writes the check
 *     files; shows the extraction messages.
 */
static bool dtiBuildChain() {
    dtiResolveArchives();
    std::string drive = dtiDevice(o_drive), norew = dtiDevice(o_norew_drive);
    if (vsSetdef(o_rootpath) != vsOk) {
        dtiMessage("ERROR: qxinstall: Cannot enter installation directory \"%s\".\n", o_rootpath);
        InstallErrors++;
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
            qxDlistAddTail(Commands, qxStrCpy(cmd.c_str()));
            cmd.clear();
        }
        dtiMessage("\nExtracting files from %s\n\n", Cdrom ? v->archiveShown : o_drive);
        qxdtiQuote(cmd, tar.c_str());
        cmd += " xvf ";
        qxdtiQuote(cmd, Cdrom ? v->archivePath : drive.c_str());
        cmd += " --";
        for (qxDlistCell* c = v->files->head.next; c != &v->files->tail; c = c->next) {
            std::string name(static_cast<const char*>(c->element));
            if (name.size() > 1 && name.back() == '/') name.pop_back();
            cmd += ' ';
            qxdtiQuote(cmd, name.c_str());
        }
        qxDlistAddTail(Commands, qxStrCpy(cmd.c_str()));
        v->checkFile = dtiCheckFile(v);
        qxDlistAddTail(Commands, qxStrCpy(DTI_MISC_MARKER));
        qxDlistAddTail(Commands, v);
        qxDlistAddTail(Commands, qxStrCpy(DTI_CMDFILE_MARKER));
        qxDlistAddTail(Commands, generateFilename(v->volume, "zbiff", 0, 0));
    }
    std::string global = std::string(ExePath) + "/global.zbiff";
    qxDlistAddTail(Commands, qxStrCpy(DTI_CMDFILE_MARKER));
    qxDlistAddTail(Commands, qxStrCpy(global.c_str()));
    return true;
}

// The exit function of every command: its end status to doNextCmd.
static void dtiExit(vipcSubp* s, int, char*, int kind, int code, qxWord data) {
    vipcSubpDestroy(s);
    doNextCmd(data, kind == ModeEXITED ? code : 128 + code);
}

// The output function of every command.
static void dtiOutput(int, char*, const char* text, qxWord data) {
    callprintMessage(data, text);
}

/*
 * dtiStart --
 *     Starts one command of the chain, with its output shown and logged
 *     and its error output dropped.  A command that cannot be started
 *     ends at once, as a failure.
 */
static void dtiStart(const char* command) {
    dtiStartingV = true;
    dtiEndedV = false;
    // In the window interface the command runs as a subprocess of the
    // event loop, and its end arrives later.
    vipcSubp* s = vipcSystem(command, 0, 0, dtiExit, 0, dtiOutput, 0,
                             qxDummyProcAs<vipcTextProc>(), 0);
    dtiStartingV = false;
    if (s == nullptr) {
        qxErr* why = vipcErrGet();
        dtiMessage("ERROR: qxinstall: %s\n", qxErrString(why, 0));
        qxErrDestroy(why);
        doNextCmd(0, -1);
    }
}

// The next element of the command list, or null at its end.
static void* dtiTake() {
    qxDlistCell* next = dtiCellV == nullptr ? Commands->head.next : dtiCellV->next;
    if (next == &Commands->tail) return nullptr;
    dtiCellV = next;
    return next->element;
}

/*
 * dtiAdvance --
 *     Takes the elements of the command list after the last one taken:
 *     runs the steps of each volume marker and starts the next command,
 *     going on as long as the commands started have already ended.
 */
static void dtiAdvance() {
    for (;;) {
        const char* elem = static_cast<const char*>(dtiTake());
        if (elem == nullptr) {
            // In the window interface "busy_dti_off" is called here, and the
            // install and clear commands are enabled again.
            return;
        }
        dtiCmdFileV = nullptr;
        std::string command;
        if (qxStrIcmp(elem, DTI_MISC_MARKER) == 0) {
            InstallVolume* v = static_cast<InstallVolume*>(dtiTake());
            if (v == nullptr) return;
            qxdtiCheck(v);
            qxdtiMove(v);
            qxdtiAppend(v);
            continue;
        }
        if (strcmp(elem, DTI_CMDFILE_MARKER) == 0) {
            dtiCmdFileV = static_cast<const char*>(dtiTake());
            if (dtiCmdFileV == nullptr) return;
            qxdtiQuote(command, dtiCmdFileV);
        } else {
            command = elem;
        }
        dtiStart(command.c_str());
        if (!dtiEndedV) return;
    }
}

/*
 * doNextCmd --
 *     The end of a command of the chain: counts a failure (a command file
 *     that does not exist aside) and goes on with the chain.
 */
void doNextCmd(qxWord,        // unused
               int status)    // exit status; -1 when not started
{
    if (status != 0 && !(dtiCmdFileV != nullptr && vsExists(dtiCmdFileV, vsKindAny) != vsOk)) {
        InstallErrors++;
    }
    dtiEndedV = true;
    if (dtiStartingV) return;   // the starting loop goes on
    dtiAdvance();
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
    InstallButton = installCmd;
    ClearButton = clearCmd;
    InstallErrors = 0;
    InstallFiles = qxDlistCreate();
    Commands = qxDlistCreate();
    SymTab = qxSymCreate(1011, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    for (void* p = qxDlistHead(SelectedEntries); p != nullptr;
         p = qxDlistNxtElement(SelectedEntries)) {
        qxdtiGroup(static_cast<IcfEntry*>(p));
    }
    qxSymDestroy(SymTab, nullptr);
    SymTab = nullptr;
    if (!dtiBuildChain()) return;
    // In the window interface "busy_dti_on" is called here, the install
    // and clear commands disabled and the main window's menus updated.
    dtiCellV = nullptr;
    dtiAdvance();
}
