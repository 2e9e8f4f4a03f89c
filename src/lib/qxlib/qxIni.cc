// qxIni.cc -- ini files: the line grammar, loading into the ini registry,
// merging into the databases, reading straight into one database, and
// rewriting a file through a ".tmp" file.

#include "qxIni.h"

#include "qxDufs.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxlibMsg.h"
#include "vsFile.h"
#include "vsSearch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define INI_CACHE_SLOTS 13
#define INI_WRITTEN_SLOTS 31

// Full paths of the files loaded this run (keys copied).
static qxSymTable* iniCache;
// The names remembered for loaded files: each key is its own value, and
// options of the ini registry point at them as their source.
static qxSymTable* iniNames;
// The buffer values are read into.
static qxStrBuf* iniValueBuf;

static inline bool iniBlank(char c) {
    return c == ' ' || c == '\t';
}

static inline bool iniSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Copies n bytes of s in lower case, cut to the kept length.
static void iniCopyName(char* dst, const char* s, size_t n) {
    if (n > QX_PREF_INI_NAME_MAX) n = QX_PREF_INI_NAME_MAX;
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        dst[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    dst[n] = '\0';
}

static void iniForgetAll() {
    if (iniCache != nullptr) qxSymDestroy(iniCache, qxSymDummy);
    if (iniNames != nullptr) qxSymDestroy(iniNames, qxSymDummy);
    if (iniValueBuf != nullptr) qxStrBufDestroy(iniValueBuf);
    iniCache = iniNames = nullptr;
    iniValueBuf = nullptr;
}

static void iniStateCreate() {
    if (iniCache != nullptr) return;
    iniCache = qxSymCreate(INI_CACHE_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy,
                           qxSymStFree);
    iniNames = qxSymCreate(INI_CACHE_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn,
                           qxSymStFree);
    iniValueBuf = qxStrBufCreate(128);
    qxOnExitAdd2(iniForgetAll);
}

// The remembered name of a file, kept for the whole run.
static const char* iniRemember(const char* name) {
    iniStateCreate();
    qxWord kept = qxSymFetch(iniNames, name);
    if (kept == 0) {
        char* copy = qxStrCpy(name);
        kept = reinterpret_cast<qxWord>(copy);
        qxSymStore(iniNames, copy, kept);
    }
    return reinterpret_cast<const char*>(kept);
}

void qxPref_IniForget() {
    qxPref_RegistryDestroy(&qxPref_IniRegistryV);
    if (iniCache != nullptr) qxSymClear(iniCache, qxSymDummy);
}

/*
 * ----------------------------------------------------------------------
 * Lines and values
 * ----------------------------------------------------------------------
 */

/*
 * qxPref_IniSplit --
 *     Splits an ini line: an optional "|5.0" token, a word ended by ".",
 *     blank, tab or newline that is the tool when a "." ends it (the option
 *     then follows up to a blank), else the option; then the value.
 * Results:
 *     1 for an option line, 0 for a comment ("|" without the exact token)
 *     or a line without an option name.
 * Side effects:
 *     Fills *out; names are cut to QX_PREF_INI_NAME_MAX characters and
 *     set in lower case; the value points into line.
 */
int qxPref_IniSplit(const char* line,        // the line, newline or not
                    qxPrefIniLine* out)      // out: its parts
{
    const char* p = line;
    while (iniSpace(*p)) p++;
    out->marked = 0;
    if (*p == '|') {
        const char* token = p;
        while (*p != '\0' && !iniBlank(*p) && *p != '\n') p++;
        if (p - token != 4 || memcmp(token, "|5.0", 4) != 0) return 0;
        out->marked = 1;
        while (iniBlank(*p)) p++;
    }
    const char* word = p;
    while (*p != '\0' && *p != '.' && !iniBlank(*p) && *p != '\n') p++;
    if (p == word) return 0;
    if (*p == '.') {
        iniCopyName(out->tool, word, size_t(p - word));
        word = ++p;
        while (*p != '\0' && !iniBlank(*p) && *p != '\n') p++;
        if (p == word) return 0;
        out->namedTool = 1;
    } else {
        memcpy(out->tool, QX_PREF_GLOBAL, sizeof QX_PREF_GLOBAL);
        out->namedTool = 0;
    }
    iniCopyName(out->option, word, size_t(p - word));
    while (iniSpace(*p)) p++;
    const char* end = p + strlen(p);
    while (end > p && iniSpace(end[-1])) end--;
    out->value = p;
    out->valueLength = size_t(end - p);
    return 1;
}

/*
 * qxPref_IniValue --
 *     Reads a value: with quoted set and a leading double quote, one quoted
 *     string whose backslash makes a following backslash or quote plain;
 *     otherwise the text before the first "|", without the blanks before it.
 * Side effects:
 *     buf receives the text.  Throws 1503 when the closing quote is
 *     missing, 1504 when anything but a "|" comment follows it.
 */
void qxPref_IniValue(const char* value,   // the value text
                     size_t length,       // its length
                     int quoted,          // take the quoted form
                     qxStrBuf* buf)       // out: the value read
{
    qxStrBufClear(buf);
    if (!quoted || length == 0 || value[0] != '"') {
        const char* bar = static_cast<const char*>(memchr(value, '|', length));
        size_t n = bar != nullptr ? size_t(bar - value) : length;
        while (n > 0 && iniSpace(value[n - 1])) n--;
        qxStrBufAppendN(buf, value, n);
        return;
    }
    size_t i = 1;
    bool closed = false;
    for (; i < length; i++) {
        char c = value[i];
        if (c == '\\' && i + 1 < length && (value[i + 1] == '\\' || value[i + 1] == '"')) {
            qxStrBufAppendChar(buf, value[++i]);
        } else if (c == '"') {
            closed = true;
            i++;
            break;
        } else {
            qxStrBufAppendChar(buf, c);
        }
    }
    if (!closed) qxExThrowBuild(qxExFailed, nullptr, "qxlib", QXLIB_PREF_NOQUOTE);
    while (i < length && iniSpace(value[i])) i++;
    if (i < length && value[i] != '|') {
        qxExThrowBuild(qxExFailed, nullptr, "qxlib", QXLIB_PREF_TRAILING);
    }
}

/*
 * ----------------------------------------------------------------------
 * Finding files
 * ----------------------------------------------------------------------
 */

/*
 * iniOpenRegular --
 *     Opens a path for reading when it is a regular file.  The open does
 *     not wait on a FIFO, which is then refused like a directory.
 * Results:
 *     The stream, or null.
 */
static FILE* iniOpenRegular(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "r");
    if (f == nullptr) close(fd);
    return f;
}

/*
 * qxPref_IniOpen --
 *     Finds an ini file: a name without a directory is searched along the
 *     search path (with the extension "ini" when it has none); a name with
 *     a directory is taken as it stands.
 * Results:
 *     The open stream, or null when not found or not a regular file.
 * Side effects:
 *     path receives the full path, *name the name remembered for the file.
 */
FILE* qxPref_IniOpen(const char* iniName,   // tool name or file name
                     char* path,            // out: full path, VS_PATH_SIZE bytes
                     const char** name)     // out: remembered name
{
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    char file[VS_PATH_SIZE];
    if (vsParse(iniName, node, dir, base, ext) != vsOk) return nullptr;
    if (node[0] == '\0' && dir[0] == '\0') {
        if (ext[0] != '\0') qxStrncpyNullTerm(file, iniName, sizeof file);
        else if (vsMerge(file, "", "", base, "ini") != vsOk) return nullptr;
        *name = iniRemember(file);
        if (vsGetini(file, path) != vsOk) return nullptr;
    } else {
        *name = iniRemember(iniName);
        if (vsAbsPath2(iniName, path) != vsOk) qxStrncpyNullTerm(path, iniName, VS_PATH_SIZE);
    }
    return iniOpenRegular(path);
}

/*
 * ----------------------------------------------------------------------
 * Loading and merging
 * ----------------------------------------------------------------------
 */

/*
 * qxPref_IniLoad --
 *     Loads an ini file into the ini registry, unless loaded before: each
 *     option line sets the text of its tool's option there (a later line
 *     wins), with the file and line as the option's source.
 * Results:
 *     1 when the file was found, else 0.
 * Side effects:
 *     Makes the ini registry on first use.  A line whose value is
 *     malformed is left out and the rest of the file is loaded; then 1501
 *     is thrown, located at the file and line of the first such line, with
 *     its failure behind it (the file is loaded, and reported, once).
 */
int qxPref_IniLoad(const char* iniName) {   // tool name or file name
    char path[VS_PATH_SIZE];
    const char* name = nullptr;
    FILE* f = qxPref_IniOpen(iniName, path, &name);
    if (f == nullptr) return 0;
    if (qxSymFetch(iniCache, path) != 0) {
        fclose(f);
        return 1;
    }
    qxStrBuf* buf = iniValueBuf;
    qxPrefDB* db = nullptr;
    qxErr* failure = nullptr;   // the first malformed line's
    int lineNo = 0;
    for (char* line; (line = qxDufsFgetline(f)) != nullptr;) {
        lineNo++;
        qxPrefIniLine l;
        if (!qxPref_IniSplit(line, &l)) continue;
        bool malformed = false;
        qxExTry(qxExFailed, [&] { qxPref_IniValue(l.value, l.valueLength, 1, buf); }, [&] {
            malformed = true;
            qxErr* why = qxExErrV;
            qxExErrV = nullptr;
            if (failure != nullptr) {
                qxErrDestroy(why);
                return;
            }
            // The message may not be built (no message file): the failure
            // of building it then stands in its place.
            qxErr* head = nullptr;
            qxExTry(qxExAll, [&] {
                head = qxErrBuild(qxErrLocationLine(name, lineNo), "qxlib", QXLIB_PREF_BADLINE);
            }, [&] {
                head = qxExErrV;
                qxExErrV = nullptr;
            });
            failure = qxErrAppend(head, why);
        });
        if (malformed) continue;
        if (db == nullptr || strcmp(db->toolLower, l.tool) != 0) {
            db = qxPref_DBFind(&qxPref_IniRegistryV, l.tool, 1);
        }
        qxPrefOption* o = qxPref_Find(db, l.option);
        if (o != nullptr) {
            qxPref_SetCurrent(o, reinterpret_cast<qxWord>(qxStrCpy(buf->text)), qxPrefFlagSetval);
        } else {
            qxWord text = reinterpret_cast<qxWord>(buf->text);
            o = qxPref_AddOption(db, l.option, qxStringVT, nullptr, nullptr, 0, &text, 0, nullptr);
        }
        o->source = name;
        o->sourceLine = lineNo;
    }
    qxSymStore(iniCache, path, 1);
    fclose(f);
    if (failure != nullptr) qxExThrow(qxExFailed, failure);
    return 1;
}

// The text a boolean option parses for an ini word: the typespec's own
// name for the usual true and false words, else the word itself.
static const char* iniBoolWord(const qxTypespec* ts, const char* text) {
    static const char* const trueWords[] = {"on", "yes", "true", "1"};
    static const char* const falseWords[] = {"off", "no", "false", "0"};
    const char* const* names = static_cast<const qxTypeEnumParams*>(ts->params)->names;
    for (const char* w : trueWords) {
        if (qxStrIcmp(text, w) == 0) return names[1];
    }
    for (const char* w : falseWords) {
        if (qxStrIcmp(text, w) == 0) return names[0];
    }
    return text;
}

/*
 * iniApply --
 *     Applies the text of an ini option to the option of that name in a
 *     database, unless set by a call or on the command line, or, for a
 *     "**global**" line, set from the tool's own line.
 * Side effects:
 *     The option's value is parsed and made current.  A text that does
 *     not parse is thrown for a tool's line and ignored for a global one.
 */
static void iniApply(qxPrefDB* db,          // database to set
                     qxPrefOption* ini,     // option of the ini registry
                     bool global)           // ini is a "**global**" line
{
    qxPrefOption* o = qxPref_Find(db, ini->nameLower);
    if (o == nullptr || (o->flags & (qxPrefFlagCmdline | qxPrefFlagSetval))) return;
    if (global && (o->flags & qxPrefFlagTool)) return;
    const char* text = ini->curValue != 0 ? reinterpret_cast<const char*>(ini->curValue) : "";
    if (qxPref_IsBool(o->ts)) text = iniBoolWord(o->ts, text);
    if (!global) {
        qxWord value = qxPref_Parse(o, text);
        o->flags = uint8_t(o->flags & ~qxPrefFlagGlobal);
        qxPref_SetCurrent(o, value, qxPrefFlagTool);
        return;
    }
    qxExTry(qxExFailed, [&] { qxPref_SetCurrent(o, qxPref_Parse(o, text), qxPrefFlagGlobal); },
            [&] { qxExDispose(); });
}

// The values of a registry in table order.
static std::vector<qxWord> iniValues(qxSymTable* t) {
    std::vector<qxWord> values;
    if (t == nullptr) return values;
    values.reserve(qxSymSize(t));
    for (uint32_t s = 0; s < t->slotCount; s++) {
        for (qxSymEntry* e = t->slots[s]; e != nullptr; e = e->next) values.push_back(e->value);
    }
    return values;
}

/*
 * qxPref_IniMerge --
 *     Applies the ini registry to the databases: each tool's lines to its
 *     database, then the "**global**" lines to every database.
 * Side effects:
 *     Every other line is applied; then 1501 is thrown, located at the
 *     file and line of the first tool's line whose value does not parse for
 *     its option, with the parse failure behind it.  Such an option keeps
 *     its value.
 */
void qxPref_IniMerge() {
    qxErr* failure = nullptr;   // the first bad line's
    auto apply = [&](qxPrefDB* db, qxPrefOption* opt) {
        qxExTry(qxExFailed, [&] { iniApply(db, opt, false); }, [&] {
            qxErr* why = qxExErrV;
            qxExErrV = nullptr;
            if (failure != nullptr) {
                qxErrDestroy(why);
                return;
            }
            failure = qxErrAppend(qxErrBuild(qxErrLocationLine(opt->source, opt->sourceLine),
                                             "qxlib", QXLIB_PREF_BADLINE), why);
        });
    };
    {
        qxPrefDB* global = nullptr;
        for (qxWord w : iniValues(qxPref_IniRegistryV)) {
            qxPrefDB* ini = reinterpret_cast<qxPrefDB*>(w);
            if (strcmp(ini->toolLower, QX_PREF_GLOBAL) == 0) {
                global = ini;
                continue;
            }
            qxPrefDB* db = reinterpret_cast<qxPrefDB*>(qxSymFetch(qxPref_RegistryV,
                                                                  ini->toolLower));
            if (db == nullptr) continue;
            for (qxWord o : iniValues(ini->options)) apply(db, reinterpret_cast<qxPrefOption*>(o));
        }
        if (global != nullptr) {
            std::vector<qxWord> dbs = iniValues(qxPref_RegistryV);
            for (qxWord o : iniValues(global->options)) {
                for (qxWord db : dbs) {
                    iniApply(reinterpret_cast<qxPrefDB*>(db), reinterpret_cast<qxPrefOption*>(o),
                             true);
                }
            }
        }
    }
    if (failure != nullptr) qxExThrow(qxExFailed, failure);
}

/*
 * ----------------------------------------------------------------------
 * Reading into one database
 * ----------------------------------------------------------------------
 */

// The line without its line end, in a std::string.
static std::string iniChomp(const char* line) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) n--;
    return std::string(line, n);
}

/*
 * iniReadLine --
 *     One line of qxPrefReadIniFile.
 * Results:
 *     0 when fn stopped the reading, else 1.
 */
static int iniReadLine(qxPrefDB* db, const char* line, qxPrefIniLineProc fn, qxWord context,
                       qxStrBuf* buf) {
    qxPrefIniLine l;
    qxPrefOption* o = nullptr;
    if (qxPref_IniSplit(line, &l) &&
        (strcmp(l.tool, QX_PREF_GLOBAL) == 0 || strcmp(l.tool, db->toolLower) == 0)) {
        o = qxPref_Find(db, l.option);
    }
    if (o == nullptr) return qxIsDummyProc(fn) ? 1 : fn(context, iniChomp(line).c_str()) != 0;
    if (o->flags & (qxPrefFlagSetval | qxPrefFlagCmdline)) return 1;
    qxPref_IniValue(l.value, l.valueLength, 0, buf);
    qxPref_SetCurrent(o, qxPref_Parse(o, buf->text), 0);
    return 1;
}

/*
 * qxPrefReadIniFile --
 *     Reads an ini file straight into a database; the ini cache is not
 *     used.
 * Results:
 *     1 when every line was read; 0 when the file was not found or fn
 *     stopped the reading.
 * Side effects:
 *     Sets options; a value that does not parse is thrown once the file is
 *     closed (options set before it keep their values).
 */
int qxPrefReadIniFile(qxPrefDB* db,             // database to set
                      const char* iniName,      // tool name or file name
                      qxPrefIniLineProc fn,     // other lines, or qxDummyProc
                      qxWord context)           // passed to fn
{
    char path[VS_PATH_SIZE];
    const char* name;
    FILE* f = qxPref_IniOpen(iniName, path, &name);
    if (f == nullptr) return 0;
    qxStrBuf* buf = qxStrBufCreate(128);
    int result = 1;
    qxExTry(qxExAll, [&] {
        for (char* line; result && (line = qxDufsFgetline(f)) != nullptr;) {
            result = iniReadLine(db, line, fn, context, buf);
        }
    }, [&] {
        fclose(f);
        qxStrBufDestroy(buf);
        qxExThrow(qxExTagV, qxExErrV);
    });
    fclose(f);
    qxStrBufDestroy(buf);
    return result;
}

/*
 * ----------------------------------------------------------------------
 * Rewriting
 * ----------------------------------------------------------------------
 */

// The writing of the new file: every failure is remembered.
typedef struct IniWriter {
    FILE* out;
    bool failed;
} IniWriter;

static void iniPut(IniWriter* w, const char* text, size_t n) {
    if (n > 0 && fwrite(text, 1, n, w->out) != n) w->failed = true;
}

static void iniPutLine(IniWriter* w, const qxStrBuf* line) {
    iniPut(w, line->text, size_t(line->length));
    iniPut(w, "\n", 1);
}

// Starts a line with "|5.0 " for an option that is not compatible.
static void iniMark(qxStrBuf* line, const qxPrefOption* o) {
    if (!(o->flags & qxPrefFlagCompatible)) qxStrBufAppend(line, "|5.0 ");
}

/*
 * iniReplacement --
 *     The new text of an old line of an option: its mark, the tool (when
 *     the old line named it), the option, the current value, and the old
 *     line's "|" comment at its old column.
 */
static void iniReplacement(qxStrBuf* line,             // out: the new line
                           qxPrefDB* db,               // database written
                           qxPrefOption* o,            // its option
                           const char* old,            // the old line, trimmed
                           const qxPrefIniLine* l)     // the old line's parts
{
    qxStrBufClear(line);
    iniMark(line, o);
    if (l->namedTool) {
        qxStrBufAppend(line, db->tool);
        qxStrBufAppendChar(line, '.');
    }
    qxStrBufAppend(line, l->option);
    qxStrBufAppendChar(line, ' ');
    qxPref_FormatValue(o->ts, o->curValue, line);
    const char* bar = static_cast<const char*>(memchr(l->value, '|', l->valueLength));
    if (bar == nullptr) return;
    int column = int(bar - old);
    while (line->length < column) qxStrBufAppendChar(line, ' ');
    qxStrBufAppend(line, bar);
}

/*
 * iniCopyOld --
 *     Copies the old file into the new one, each line trimmed, replacing
 *     the lines of db's options (of db's tool or "**global**").
 * Side effects:
 *     The options written go into the written table.
 */
static void iniCopyOld(IniWriter* w, FILE* in, qxPrefDB* db, qxSymTable* written) {
    qxStrBuf* line = qxStrBufCreate(128);
    for (char* raw; (raw = qxDufsFgetline(in)) != nullptr;) {
        char* old = qxStrTrim(raw);
        qxPrefIniLine l;
        qxPrefOption* o = nullptr;
        if (qxPref_IniSplit(old, &l) &&
            (strcmp(l.tool, db->toolLower) == 0 || strcmp(l.tool, QX_PREF_GLOBAL) == 0)) {
            o = qxPref_Find(db, l.option);
        }
        if (o != nullptr) {
            iniReplacement(line, db, o, old, &l);
            qxSymStore(written, o->nameLower, 1);
        } else {
            qxStrBufClear(line);
            qxStrBufAppend(line, old);
        }
        iniPutLine(w, line);
    }
    if (ferror(in)) w->failed = true;
    qxStrBufDestroy(line);
}

// Appends the changed options that had no line in the old file.
static void iniAppendNew(IniWriter* w, qxPrefDB* db, qxSymTable* written, int toolPrefix) {
    qxStrBuf* line = qxStrBufCreate(128);
    uint32_t n;
    qxPrefOption** all = qxPref_Sorted(db, &n);
    for (uint32_t i = 0; i < n; i++) {
        qxPrefOption* o = all[i];
        if (!(o->flags & qxPrefFlagChanged) || qxSymFetch(written, o->nameLower) != 0) continue;
        qxStrBufClear(line);
        iniMark(line, o);
        if (toolPrefix) {
            qxStrBufAppend(line, db->tool);
            qxStrBufAppendChar(line, '.');
        }
        qxStrBufAppend(line, o->name);
        qxStrBufAppendChar(line, ' ');
        qxPref_FormatValue(o->ts, o->curValue, line);
        iniPutLine(w, line);
    }
    qxMemFree(all);
    qxStrBufDestroy(line);
}

// Ends the new file: flushed to the disk and closed, every step checked.
static void iniFinish(IniWriter* w) {
    if (fflush(w->out) != 0 || ferror(w->out)) w->failed = true;
    if (!w->failed && fsync(fileno(w->out)) != 0 && errno != EINVAL) w->failed = true;
    if (fclose(w->out) != 0) w->failed = true;
    w->out = nullptr;
}

/*
 * qxPrefWriteIniFile --
 *     Rewrites an ini file with a database's values through NAME.tmp.
 * Results:
 *     1 when the file was written and renamed into place; 0 when the
 *     temporary file could not be created or any write, flush, close or
 *     the rename failed.
 * Side effects:
 *     On failure the temporary file is removed and the old file is left as
 *     it was.
 */
int qxPrefWriteIniFile(qxPrefDB* db,            // database written
                       const char* fileName,    // the ini file
                       int writeToolPrefix)     // appended options get "tool."
{
    std::string tmp = std::string(fileName) + ".tmp";
    IniWriter w = {fopen(tmp.c_str(), "w"), false};
    if (w.out == nullptr) return 0;
    FILE* in = iniOpenRegular(fileName);
    qxSymTable* written = qxSymCreate(INI_WRITTEN_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>,
                                      qxSymReturn, qxSymDummy);
    qxExTry(qxExAll, [&] {
        if (in != nullptr) iniCopyOld(&w, in, db, written);
        iniAppendNew(&w, db, written, writeToolPrefix);
    }, [&] {
        // A value's text failed: nothing replaces the old file.
        if (in != nullptr) fclose(in);
        fclose(w.out);
        unlink(tmp.c_str());
        qxSymDestroy(written, qxSymDummy);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxSymDestroy(written, qxSymDummy);
    if (in != nullptr) fclose(in);
    iniFinish(&w);
    if (w.failed || vsRename(tmp.c_str(), fileName) != vsOk) {
        unlink(tmp.c_str());
        return 0;
    }
    return 1;
}
