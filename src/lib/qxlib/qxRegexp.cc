// qxRegexp.cc -- regular expressions: a two-pass compiler into byte-coded
// programs, a backtracking matcher on an explicit stack, and templates.

#include "qxRegexp.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstring>

/*
 * The program is the magic byte, then nodes.  A node is its opcode, a
 * 16-bit big-endian offset to the next node (0 at the end of a chain;
 * backwards for BACK) and, for EXACTLY, ANYOF and ANYBUT, a zero-terminated
 * operand text.  The operand of BRANCH, STAR and PLUS is the node right
 * after their header.
 *
 *   BRANCH   try the operand, then the next BRANCH of the chain, in order
 *   BACK     a plain link that points backwards: the loop of x* and x+
 *   STAR     as many of the one-character operand as match, then fewer
 *   PLUS     the same, at least one
 *   OPEN+n   start of sub-expression n; CLOSE+n its end
 *
 * x* of a complex x is built as BRANCH(x BACK->itself) BRANCH(NOTHING),
 * x+ as x BRANCH(BACK->x) BRANCH(NOTHING), x? as BRANCH(x) BRANCH(NOTHING).
 */
enum {
    OP_END = 0,         // end of the program: success
    OP_BOL = 1,         // start of the text
    OP_EOL = 2,         // end of the text
    OP_ANY = 3,         // any one character
    OP_ANYOF = 4,       // any character of the operand
    OP_ANYBUT = 5,      // any character not in the operand
    OP_BRANCH = 6,      // alternative
    OP_BACK = 7,        // link backwards
    OP_EXACTLY = 8,     // the operand text
    OP_NOTHING = 9,     // the empty text
    OP_STAR = 10,       // simple operand, zero or more times
    OP_PLUS = 11,       // simple operand, one or more times
    OP_OPEN = 20,       // OP_OPEN + n, n from 1 to 9
    OP_CLOSE = 30       // OP_CLOSE + n, n from 1 to 9
};

#define REG_MAGIC 0x9C
#define REG_HDR 3                       // opcode and next offset
#define REG_TOOBIG 32767                // first program size refused

static_assert(QX_REGEXP_MAXPROG + 1 == REG_TOOBIG, "program limit");

// What the parser knows of a piece or an atom.
enum {
    F_WORST = 0,        // nothing known
    F_HASWIDTH = 1,     // never matches the empty text
    F_SIMPLE = 2,       // one character: STAR and PLUS can repeat it
    F_SPSTART = 4       // begins with a repetition
};

static const char regMeta[] = "^$.[()|?+*\\";

static inline bool regIsMult(int c) {
    return c == '*' || c == '+' || c == '?';
}

/*
 * regFail --
 *     Throws an error of the regular-expression tool with the given text.
 */
[[noreturn]] static void regFail(const char* text) {   // the fault, as reported
    qxExThrow2(qxExFailed, "qxRegexp", qxErrSevError, text);
}

/*
 * regNext --
 *     The node that follows p in its chain.
 * Results:
 *     The next node, or null at the end of the chain.
 */
static inline unsigned char* regNext(const unsigned char* p) {   // a node
    int offset = (p[1] << 8) | p[2];
    if (offset == 0) return nullptr;
    return const_cast<unsigned char*>(p[0] == OP_BACK ? p - offset : p + offset);
}

unsigned char* qxRegexpProgram(qxRegexp* program) {
    return reinterpret_cast<unsigned char*>(program) + sizeof(qxRegexp);
}

/*
 * ----------------------------------------------------------------------
 * Compiling
 *
 * The parser runs twice.  The first pass, with no program to write to,
 * only counts bytes; the emitters then return null and the linkers do
 * nothing.  The second pass writes the nodes into a program of exactly
 * that size.  Sub-expressions nest at most nine deep, so the recursion
 * of the parser is bounded.
 * ----------------------------------------------------------------------
 */

// The state of one compile.
typedef struct RegComp {
    const unsigned char* parse;     // next pattern character
    int npar;                       // number of the next sub-expression
    unsigned char* code;            // next program byte; null while counting
    size_t size;                    // bytes counted by the first pass
} RegComp;

static unsigned char* regAlternation(RegComp* rc, int paren, int* flagp);

/*
 * regNode --
 *     Emits a node header with an empty next link.
 * Results:
 *     The node, or null while counting.
 */
static unsigned char* regNode(RegComp* rc,   // compile state
                              int op)        // opcode
{
    if (rc->code == nullptr) {
        rc->size += REG_HDR;
        return nullptr;
    }
    unsigned char* p = rc->code;
    p[0] = (unsigned char)op;
    p[1] = p[2] = 0;
    rc->code += REG_HDR;
    return p;
}

/*
 * regByte --
 *     Emits one byte of an operand text.
 */
static void regByte(RegComp* rc,   // compile state
                    int b)         // the byte
{
    if (rc->code == nullptr) {
        rc->size++;
    } else {
        *rc->code++ = (unsigned char)b;
    }
}

/*
 * regInsert --
 *     Inserts a node header in front of the operand just emitted.
 * Side effects:
 *     Moves the operand's bytes; the header takes the operand's address.
 */
static void regInsert(RegComp* rc,            // compile state
                      int op,                 // opcode of the new node
                      unsigned char* opnd)    // first node of the operand
{
    if (rc->code == nullptr) {
        rc->size += REG_HDR;
        return;
    }
    memmove(opnd + REG_HDR, opnd, size_t(rc->code - opnd));
    rc->code += REG_HDR;
    opnd[0] = (unsigned char)op;
    opnd[1] = opnd[2] = 0;
}

/*
 * regTail --
 *     Sets the next link of the last node of p's chain to val.
 */
static void regTail(unsigned char* p,             // a node of the chain, or null
                    const unsigned char* val)     // the node to link to
{
    if (p == nullptr) return;
    unsigned char* scan = p;
    for (unsigned char* t = regNext(scan); t != nullptr; t = regNext(scan)) scan = t;
    ptrdiff_t offset = scan[0] == OP_BACK ? scan - val : val - scan;
    scan[1] = (unsigned char)((offset >> 8) & 0xFF);
    scan[2] = (unsigned char)(offset & 0xFF);
}

/*
 * regOpTail --
 *     regTail on the operand chain of a BRANCH; nothing for other nodes.
 */
static void regOpTail(unsigned char* p,             // a node, or null
                      const unsigned char* val)     // the node to link to
{
    if (p == nullptr || p[0] != OP_BRANCH) return;
    regTail(p + REG_HDR, val);
}

/*
 * regBracket --
 *     Parses a bracket expression after its "[".
 * Results:
 *     The ANYOF or ANYBUT node (null while counting).
 */
static unsigned char* regBracket(RegComp* rc)   // compile state
{
    unsigned char* ret;
    if (*rc->parse == '^') {
        ret = regNode(rc, OP_ANYBUT);
        rc->parse++;
    } else {
        ret = regNode(rc, OP_ANYOF);
    }
    if (*rc->parse == ']' || *rc->parse == '-') regByte(rc, *rc->parse++);
    while (*rc->parse != '\0' && *rc->parse != ']') {
        if (*rc->parse != '-') {
            regByte(rc, *rc->parse++);
            continue;
        }
        rc->parse++;
        if (*rc->parse == ']' || *rc->parse == '\0') {
            regByte(rc, '-');
            continue;
        }
        // A range: its start, already in the set, is the character before
        // the "-"; a start just past the end adds nothing more.
        int from = rc->parse[-2];
        int to = rc->parse[0];
        if (from > to + 1) regFail("invalid [] range");
        for (int c = from + 1; c <= to; c++) regByte(rc, c);
        rc->parse++;
    }
    regByte(rc, '\0');
    if (*rc->parse != ']') regFail("unmatched []");
    rc->parse++;
    return ret;
}

/*
 * regAtom --
 *     Parses one atom.
 * Results:
 *     Its first node (null while counting); *flagp says what it can match.
 */
static unsigned char* regAtom(RegComp* rc,   // compile state
                              int* flagp)    // out: F_* flags of the atom
{
    unsigned char* ret;
    int flags;
    *flagp = F_WORST;
    switch (*rc->parse++) {
    case '^':
        ret = regNode(rc, OP_BOL);
        break;
    case '$':
        ret = regNode(rc, OP_EOL);
        break;
    case '.':
        ret = regNode(rc, OP_ANY);
        *flagp |= F_HASWIDTH | F_SIMPLE;
        break;
    case '[':
        ret = regBracket(rc);
        *flagp |= F_HASWIDTH | F_SIMPLE;
        break;
    case '(':
        ret = regAlternation(rc, 1, &flags);
        *flagp |= flags & (F_HASWIDTH | F_SPSTART);
        break;
    case '\0':
    case '|':
    case ')':
        regFail("internal urp");   // a branch ends before these
    case '?':
    case '+':
    case '*':
        regFail("?+* follows nothing");
    case '\\':
        if (*rc->parse == '\0') regFail("trailing \\");
        ret = regNode(rc, OP_EXACTLY);
        regByte(rc, *rc->parse++);
        regByte(rc, '\0');
        *flagp |= F_HASWIDTH | F_SIMPLE;
        break;
    default: {
        // A run of ordinary characters; an operator after it applies to
        // its last character alone.
        rc->parse--;
        size_t len = strcspn(reinterpret_cast<const char*>(rc->parse), regMeta);
        if (len == 0) regFail("internal disaster");
        if (len > 1 && regIsMult(rc->parse[len])) len--;
        *flagp |= F_HASWIDTH;
        if (len == 1) *flagp |= F_SIMPLE;
        ret = regNode(rc, OP_EXACTLY);
        for (; len > 0; len--) regByte(rc, *rc->parse++);
        regByte(rc, '\0');
        break;
    }
    }
    return ret;
}

/*
 * regPiece --
 *     Parses an atom and the repetition operator that may follow it.
 * Results:
 *     Its first node (null while counting); *flagp says what it can match.
 */
static unsigned char* regPiece(RegComp* rc,   // compile state
                               int* flagp)    // out: F_* flags of the piece
{
    int flags;
    unsigned char* ret = regAtom(rc, &flags);
    int op = *rc->parse;
    if (!regIsMult(op)) {
        *flagp = flags;
        return ret;
    }
    if (!(flags & F_HASWIDTH) && op != '?') regFail("*+ operand could be empty");
    *flagp = op != '+' ? (F_WORST | F_SPSTART) : (F_WORST | F_HASWIDTH);

    if (op == '*' && (flags & F_SIMPLE)) {
        regInsert(rc, OP_STAR, ret);
    } else if (op == '*') {
        // BRANCH(x BACK) BRANCH(NOTHING): either x and loop, or nothing.
        regInsert(rc, OP_BRANCH, ret);
        regOpTail(ret, regNode(rc, OP_BACK));
        regOpTail(ret, ret);
        regTail(ret, regNode(rc, OP_BRANCH));
        regTail(ret, regNode(rc, OP_NOTHING));
    } else if (op == '+' && (flags & F_SIMPLE)) {
        regInsert(rc, OP_PLUS, ret);
    } else if (op == '+') {
        // x BRANCH(BACK to x) BRANCH(NOTHING).
        unsigned char* next = regNode(rc, OP_BRANCH);
        regTail(ret, next);
        regTail(regNode(rc, OP_BACK), ret);
        regTail(next, regNode(rc, OP_BRANCH));
        regTail(ret, regNode(rc, OP_NOTHING));
    } else {
        // BRANCH(x) BRANCH(NOTHING).
        regInsert(rc, OP_BRANCH, ret);
        regTail(ret, regNode(rc, OP_BRANCH));
        unsigned char* next = regNode(rc, OP_NOTHING);
        regTail(ret, next);
        regOpTail(ret, next);
    }
    rc->parse++;
    if (regIsMult(*rc->parse)) regFail("nested *?+");
    return ret;
}

/*
 * regBranch --
 *     Parses one branch: pieces up to "|", ")" or the end.
 * Results:
 *     Its BRANCH node (null while counting); *flagp says what it can match.
 */
static unsigned char* regBranch(RegComp* rc,   // compile state
                                int* flagp)    // out: F_* flags of the branch
{
    *flagp = F_WORST;
    unsigned char* ret = regNode(rc, OP_BRANCH);
    unsigned char* chain = nullptr;
    bool first = true;
    while (*rc->parse != '\0' && *rc->parse != '|' && *rc->parse != ')') {
        int flags;
        unsigned char* latest = regPiece(rc, &flags);
        *flagp |= flags & F_HASWIDTH;
        if (first) {
            *flagp |= flags & F_SPSTART;
        } else {
            regTail(chain, latest);
        }
        chain = latest;
        first = false;
    }
    if (first) regNode(rc, OP_NOTHING);
    return ret;
}

/*
 * regAlternation --
 *     Parses branches separated by "|": the whole pattern (paren 0) or a
 *     sub-expression after its "(" (paren 1), which it numbers.
 * Results:
 *     Its first node (null while counting); *flagp says what it can match.
 * Side effects:
 *     Consumes the closing ")" of a sub-expression.
 */
static unsigned char* regAlternation(RegComp* rc,   // compile state
                                     int paren,     // 1 inside parentheses
                                     int* flagp)    // out: F_* flags
{
    int parno = 0;
    int flags;
    unsigned char* ret = nullptr;
    *flagp = F_HASWIDTH;
    if (paren) {
        if (rc->npar >= QX_REGEXP_NSUBEXP) regFail("too many ()");
        parno = rc->npar++;
        ret = regNode(rc, OP_OPEN + parno);
    }
    unsigned char* br = regBranch(rc, &flags);
    if (paren) {
        regTail(ret, br);
    } else {
        ret = br;
    }
    if (!(flags & F_HASWIDTH)) *flagp &= ~F_HASWIDTH;
    *flagp |= flags & F_SPSTART;
    while (*rc->parse == '|') {
        rc->parse++;
        br = regBranch(rc, &flags);
        regTail(ret, br);
        if (!(flags & F_HASWIDTH)) *flagp &= ~F_HASWIDTH;
        *flagp |= flags & F_SPSTART;
    }

    // Every branch, and the chain of branches, ends at the closing node.
    unsigned char* ender = regNode(rc, paren ? OP_CLOSE + parno : OP_END);
    regTail(ret, ender);
    for (br = ret; br != nullptr; br = regNext(br)) regOpTail(br, ender);

    if (paren) {
        if (*rc->parse != ')') regFail("unmatched ()");
        rc->parse++;
    } else if (*rc->parse != '\0') {
        if (*rc->parse == ')') regFail("unmatched ()");
        regFail("internal disaster");   // a branch ends only at "|", ")" or the end
    }
    return ret;
}

/*
 * regHints --
 *     Sets the hints that let the matcher skip texts and start positions:
 *     with a single top-level branch, a leading literal gives the first
 *     character, a leading "^" anchors, and when the branch starts with a
 *     repetition its longest literal (the later one of equals) must occur.
 */
static void regHints(qxRegexp* r,   // the compiled program
                     int flags)     // F_* flags of the whole pattern
{
    unsigned char* scan = qxRegexpProgram(r) + 1;   // the first BRANCH
    r->start = 0;
    r->anchored = 0;
    r->must = nullptr;
    r->mustLength = 0;
    if (regNext(scan)[0] != OP_END) return;
    scan += REG_HDR;
    if (scan[0] == OP_EXACTLY) {
        r->start = (char)scan[REG_HDR];
    } else if (scan[0] == OP_BOL) {
        r->anchored = 1;
    }
    if (!(flags & F_SPSTART)) return;
    // The top-level chain holds the pieces of the branch; loops (BACK)
    // only ever hang off BRANCH operands, never on this chain.
    const char* longest = nullptr;
    size_t len = 0;
    for (; scan != nullptr && scan[0] != OP_BACK; scan = regNext(scan)) {
        if (scan[0] != OP_EXACTLY) continue;
        const char* text = reinterpret_cast<const char*>(scan + REG_HDR);
        if (strlen(text) >= len) {
            longest = text;
            len = strlen(text);
        }
    }
    r->must = longest;
    r->mustLength = int(len);
}

// Fills the 256 flags by character of the set of a bracket-expression node.
static void regFillTable(unsigned char* table, const unsigned char* node) {   // ANYOF or ANYBUT
    bool anyBut = node[0] == OP_ANYBUT;
    memset(table, anyBut ? 1 : 0, 256);
    for (const unsigned char* c = node + REG_HDR; *c != '\0'; c++) table[*c] = anyBut ? 0 : 1;
    table[0] = 0;
}

/*
 * regRunTables --
 *     When the program's single branch is a bracket expression followed by
 *     a repeated one and nothing else ("[A-Za-z_][A-Za-z0-9_]*", "[0-9]+"
 *     spelled "[0-9][0-9]*", as words and numbers are scanned), a match has
 *     no choice to go back to: it begins at the first character of the
 *     first set (with one of the second after it for PLUS) and takes the
 *     longest run of the second, in one pass.  The tables of both sets are
 *     then added after the program bytes.
 * Results:
 *     The program, moved when the tables were added.
 */
static qxRegexp* regRunTables(qxRegexp* r,   // the compiled program
                              size_t size)   // its program bytes
{
    r->run = nullptr;
    r->runPlus = 0;
    const unsigned char* branch = qxRegexpProgram(r) + 1;
    const unsigned char* first = branch + REG_HDR;
    const unsigned char* star = regNext(first);
    if (regNext(branch)[0] != OP_END || (first[0] != OP_ANYOF && first[0] != OP_ANYBUT) ||
        star == nullptr || (star[0] != OP_STAR && star[0] != OP_PLUS)) {
        return r;
    }
    const unsigned char* operand = star + REG_HDR;
    const unsigned char* end = regNext(star);
    if (end == nullptr || end[0] != OP_END || (operand[0] != OP_ANYOF && operand[0] != OP_ANYBUT)) return r;
    size_t firstAt = size_t(first - qxRegexpProgram(r)), operandAt = size_t(operand - qxRegexpProgram(r));
    r = static_cast<qxRegexp*>(qxMemRealloc(r, sizeof(qxRegexp) + size + 512, "qxRegexpT"));
    unsigned char* prog = qxRegexpProgram(r);
    unsigned char* tables = prog + size;
    regFillTable(tables, prog + firstAt);
    regFillTable(tables + 256, prog + operandAt);
    r->run = tables;
    r->runPlus = prog[operandAt - REG_HDR] == OP_PLUS;
    return r;
}

/*
 * qxRegexpCompile --
 *     Compiles a pattern.
 * Results:
 *     A new program, freed with qxRegexpDestroy.
 * Side effects:
 *     Throws a "qxRegexp" error for a null or bad pattern; nothing is
 *     allocated then.
 */
qxRegexp* qxRegexpCompile(const char* pattern)   // the regular expression
{
    if (pattern == nullptr) regFail("NULL argument");
    const unsigned char* text = reinterpret_cast<const unsigned char*>(pattern);
    int flags;

    RegComp rc = {text, 1, nullptr, 0};
    regByte(&rc, REG_MAGIC);
    regAlternation(&rc, 0, &flags);
    if (rc.size >= REG_TOOBIG) regFail("regexp too big");
    size_t size = rc.size;

    qxRegexp* r = static_cast<qxRegexp*>(qxMemMalloc(sizeof(qxRegexp) + size, "qxRegexpT"));
    qxExTry(qxExAll, [&] {
        rc = {text, 1, qxRegexpProgram(r), 0};
        regByte(&rc, REG_MAGIC);
        regAlternation(&rc, 0, &flags);
        if (rc.code != qxRegexpProgram(r) + size) regFail("internal disaster");
    }, [&] {
        qxMemFree(r);
        qxExThrow(qxExTagV, qxExErrV);
    });
    r = regRunTables(r, size);
    regHints(r, flags);
    return r;
}

/*
 * qxRegexpDestroy --
 *     Frees a program; null is ignored.
 */
void qxRegexpDestroy(qxRegexp* program)   // from qxRegexpCompile, or null
{
    if (program != nullptr) qxMemFree(program);
}

/*
 * qxRegexpDestroyVar --
 *     Frees the program a variable holds and clears the variable.
 */
void qxRegexpDestroyVar(qxRegexp** var)   // address of the variable, or null
{
    if (var == nullptr) return;
    qxRegexpDestroy(*var);
    *var = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Matching
 *
 * The matcher walks the nodes forward and keeps its choices on a stack of
 * its own, so a long text costs heap, not machine stack.  An entry is one
 * of:
 *   BRANCH  the next alternative to try and the position to try it at
 *   STAR    a STAR or PLUS node, where its repetition began, and the next
 *           (smaller) count to try
 *   UNDO    a sub-expression position to restore
 *   MARK    a (node, position) that has failed once all choices above it
 *           have failed
 * Failing pops entries until a choice is left to take.  Sub-expression
 * positions are written as the walk passes OPEN and CLOSE nodes and undone
 * on the way back, so on success they hold the last iteration's text.
 *
 * Whether the rest of the program matches from a node at a position
 * depends on nothing else, so a (node, position) known to fail fails
 * again.  After many choices have been retaken in one call, the matcher
 * remembers the failures of BRANCH, STAR and PLUS nodes and fails at once
 * when it meets one again; this changes no result, but keeps patterns
 * such as (a|aa)*c from taking exponential time.
 * ----------------------------------------------------------------------
 */

enum { K_BRANCH = 0, K_STAR = 1, K_UNDO = 2, K_MARK = 3 };

#define REG_INLINE_STACK 64         // entries before the stack moves to the heap
#define REG_MEMO_AFTER 1024         // retaken choices before failures are remembered
#define REG_NODE_BITS 15            // node offsets are below 32767

// A stack entry: a kind in the low 2 bits, then a node offset, then either
// a second node offset (BRANCH) or a count (STAR); and a text position.
typedef struct RegEntry {
    uint64_t word;
    const unsigned char* pos;
} RegEntry;

// The state of one qxRegexpExec.
typedef struct RegExec {
    const unsigned char* prog;      // the program (its magic byte)
    const unsigned char* bol;       // start of the text
    const unsigned char* sub[2 * QX_REGEXP_NSUBEXP];   // starts, then ends
    RegEntry* stack;                // the choice stack
    size_t top;                     // entries in use
    size_t capacity;                // entries allocated
    uint64_t* memo;                 // failed (node, position) keys; null while off
    size_t memoMask;                // slots - 1 (a power of 2 minus 1)
    size_t memoCount;               // keys stored
    size_t retaken;                 // choices taken again
    RegEntry inlineStack[REG_INLINE_STACK];
} RegExec;

// Frees what a match allocated, also when an error unwinds through it.
struct RegExecGuard {
    RegExec* ex;
    ~RegExecGuard() {
        if (ex->stack != ex->inlineStack) qxMemFree(ex->stack);
        if (ex->memo != nullptr) qxMemFree(ex->memo);
    }
};

static inline uint64_t regOffset(const RegExec* ex, const unsigned char* node) {
    return uint64_t(node - ex->prog);
}

static inline const unsigned char* regAt(const RegExec* ex, uint64_t offset) {
    return ex->prog + (offset & ((1u << REG_NODE_BITS) - 1));
}

/*
 * regPush --
 *     Pushes an entry, growing the stack on the heap when it is full.
 */
static void regPush(RegExec* ex,                // match state
                    uint64_t word,              // kind and node data
                    const unsigned char* pos)   // text position
{
    if (ex->top == ex->capacity) {
        size_t capacity = ex->capacity * 2;
        if (ex->stack == ex->inlineStack) {
            RegEntry* heap =
                static_cast<RegEntry*>(qxMemMalloc(capacity * sizeof(RegEntry), "qxRegexpStack"));
            memcpy(heap, ex->stack, ex->top * sizeof(RegEntry));
            ex->stack = heap;
        } else {
            ex->stack = static_cast<RegEntry*>(
                qxMemRealloc(ex->stack, capacity * sizeof(RegEntry), "qxRegexpStack"));
        }
        ex->capacity = capacity;
    }
    ex->stack[ex->top].word = word;
    ex->stack[ex->top].pos = pos;
    ex->top++;
}

static inline uint64_t regMemoKey(const RegExec* ex, const unsigned char* node,
                                  const unsigned char* pos) {
    return ((uint64_t(pos - ex->bol) << REG_NODE_BITS) | regOffset(ex, node)) + 1;
}

static inline size_t regMemoSlot(const RegExec* ex, uint64_t key) {
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & ex->memoMask;
}

/*
 * regMemoHas --
 *     True when the rest of the program is known to fail from node at pos.
 */
static bool regMemoHas(const RegExec* ex,            // match state, memo on
                       const unsigned char* node,    // a BRANCH, STAR or PLUS
                       const unsigned char* pos)     // text position
{
    uint64_t key = regMemoKey(ex, node, pos);
    for (size_t i = regMemoSlot(ex, key);; i = (i + 1) & ex->memoMask) {
        if (ex->memo[i] == key) return true;
        if (ex->memo[i] == 0) return false;
    }
}

/*
 * regMemoAdd --
 *     Records that the rest of the program fails from node at pos.
 * Side effects:
 *     Doubles the table when it is half full.
 */
static void regMemoAdd(RegExec* ex,                 // match state, memo on
                       const unsigned char* node,   // a BRANCH, STAR or PLUS
                       const unsigned char* pos)    // text position
{
    if (2 * (ex->memoCount + 1) > ex->memoMask + 1) {
        uint64_t* old = ex->memo;
        size_t oldSlots = ex->memoMask + 1;
        ex->memoMask = 2 * oldSlots - 1;
        ex->memo = static_cast<uint64_t*>(
            qxMemCalloc(2 * oldSlots, sizeof(uint64_t), "qxRegexpMemo"));
        for (size_t j = 0; j < oldSlots; j++) {
            if (old[j] == 0) continue;
            size_t i = regMemoSlot(ex, old[j]);
            while (ex->memo[i] != 0) i = (i + 1) & ex->memoMask;
            ex->memo[i] = old[j];
        }
        qxMemFree(old);
    }
    uint64_t key = regMemoKey(ex, node, pos);
    size_t i = regMemoSlot(ex, key);
    for (; ex->memo[i] != 0; i = (i + 1) & ex->memoMask) {
        if (ex->memo[i] == key) return;
    }
    ex->memo[i] = key;
    ex->memoCount++;
}

/*
 * regRetake --
 *     Counts a choice taken again; past the limit, turns the memo on.
 */
static inline void regRetake(RegExec* ex)   // match state
{
    if (++ex->retaken == REG_MEMO_AFTER && ex->memo == nullptr) {
        ex->memoMask = 1023;
        ex->memoCount = 0;
        ex->memo = static_cast<uint64_t*>(
            qxMemCalloc(ex->memoMask + 1, sizeof(uint64_t), "qxRegexpMemo"));
    }
}

static inline bool regInSet(const unsigned char* set, int c) {
    return strchr(reinterpret_cast<const char*>(set), c) != nullptr;
}

/*
 * regRepeat --
 *     Counts how many times the one-character operand of a STAR or PLUS
 *     matches in a row from pos.
 */
static size_t regRepeat(const unsigned char* p,     // the operand node
                        const unsigned char* pos)   // text position
{
    const unsigned char* opnd = p + REG_HDR;
    const unsigned char* s = pos;
    switch (p[0]) {
    case OP_ANY:
        return strlen(reinterpret_cast<const char*>(pos));
    case OP_EXACTLY:
        while (*s == *opnd) s++;
        break;
    case OP_ANYOF:
        while (*s != '\0' && regInSet(opnd, *s)) s++;
        break;
    case OP_ANYBUT:
        while (*s != '\0' && !regInSet(opnd, *s)) s++;
        break;
    default:
        regFail("internal foulup");
    }
    return size_t(s - pos);
}

/*
 * regStarChoose --
 *     Chooses the largest count of a STAR or PLUS, from count down to its
 *     minimum, after which the rest may match: any count, or only those
 *     followed by the first character of a literal that comes next.
 * Results:
 *     True with *posp set past the chosen count; false when no count is
 *     left.
 * Side effects:
 *     Pushes the remaining counts as a choice; records a failure when none
 *     is left and the memo is on.
 */
static bool regStarChoose(RegExec* ex,                 // match state
                          const unsigned char* node,   // the STAR or PLUS
                          const unsigned char* save,   // where the repetition began
                          size_t count,                // largest count to try
                          const unsigned char** posp)  // out: position after it
{
    ptrdiff_t min = node[0] == OP_STAR ? 0 : 1;
    ptrdiff_t n = ptrdiff_t(count);
    const unsigned char* next = regNext(node);
    int nextch = next != nullptr && next[0] == OP_EXACTLY ? next[REG_HDR] : 0;
    if (nextch != 0) {
        while (n >= min && save[n] != nextch) n--;
    }
    if (n < min) {
        if (ex->memo != nullptr) regMemoAdd(ex, node, save);
        return false;
    }
    if (n > min) {
        regPush(ex, K_STAR | regOffset(ex, node) << 2 | uint64_t(n - 1) << 17, save);
    } else if (ex->memo != nullptr) {
        regPush(ex, K_MARK | regOffset(ex, node) << 2, save);
    }
    *posp = save + n;
    return true;
}

/*
 * regRun --
 *     Matches the program against the text from pos, choices tried in
 *     order until one reaches the end node.
 * Results:
 *     The position after the match, or null when none.
 * Side effects:
 *     On success ex->sub holds the sub-expression positions; on failure
 *     they are all null again and the stack is empty.
 */
static const unsigned char* regRun(RegExec* ex,                // match state
                                   const unsigned char* pos)   // try position
{
    const unsigned char* scan = ex->prog + 1;
    const unsigned char* next;
    for (;;) {
        // Forward: one node.
        if (scan == nullptr) regFail("corrupted pointers");
        next = regNext(scan);
        switch (scan[0]) {
        case OP_END:
            return pos;
        case OP_BOL:
            if (pos != ex->bol) goto fail;
            break;
        case OP_EOL:
            if (*pos != '\0') goto fail;
            break;
        case OP_ANY:
            if (*pos == '\0') goto fail;
            pos++;
            break;
        case OP_EXACTLY: {
            const unsigned char* lit = scan + REG_HDR;
            const unsigned char* s = pos;
            while (*lit != '\0' && *lit == *s) {
                lit++;
                s++;
            }
            if (*lit != '\0') goto fail;
            pos = s;
            break;
        }
        case OP_ANYOF:
            if (*pos == '\0' || !regInSet(scan + REG_HDR, *pos)) goto fail;
            pos++;
            break;
        case OP_ANYBUT:
            if (*pos == '\0' || regInSet(scan + REG_HDR, *pos)) goto fail;
            pos++;
            break;
        case OP_NOTHING:
        case OP_BACK:
            break;
        case OP_BRANCH:
            if (next == nullptr || next[0] != OP_BRANCH) {
                next = scan + REG_HDR;   // one alternative: no choice
                break;
            }
            if (ex->memo != nullptr && regMemoHas(ex, scan, pos)) goto fail;
            regPush(ex, K_BRANCH | regOffset(ex, next) << 2 | regOffset(ex, scan) << 17, pos);
            next = scan + REG_HDR;
            break;
        case OP_STAR:
        case OP_PLUS:
            if (ex->memo != nullptr && regMemoHas(ex, scan, pos)) goto fail;
            if (!regStarChoose(ex, scan, pos, regRepeat(scan + REG_HDR, pos), &pos)) goto fail;
            break;
        default:
            if (scan[0] > OP_OPEN && scan[0] < OP_OPEN + QX_REGEXP_NSUBEXP) {
                int slot = scan[0] - OP_OPEN;
                regPush(ex, K_UNDO | uint64_t(slot) << 2, ex->sub[slot]);
                ex->sub[slot] = pos;
                break;
            }
            if (scan[0] > OP_CLOSE && scan[0] < OP_CLOSE + QX_REGEXP_NSUBEXP) {
                int slot = QX_REGEXP_NSUBEXP + scan[0] - OP_CLOSE;
                regPush(ex, K_UNDO | uint64_t(slot) << 2, ex->sub[slot]);
                ex->sub[slot] = pos;
                break;
            }
            regFail("memory corruption");
        }
        scan = next;
        continue;

    fail:
        // Back: pop until a choice is left.
        for (;;) {
            if (ex->top == 0) return nullptr;
            RegEntry e = ex->stack[--ex->top];
            if ((e.word & 3) == K_UNDO) {
                ex->sub[e.word >> 2] = e.pos;
            } else if ((e.word & 3) == K_MARK) {
                regMemoAdd(ex, regAt(ex, e.word >> 2), e.pos);
            } else if ((e.word & 3) == K_BRANCH) {
                regRetake(ex);
                const unsigned char* alt = regAt(ex, e.word >> 2);
                const unsigned char* first = regAt(ex, e.word >> 17);
                const unsigned char* after = regNext(alt);
                if (after != nullptr && after[0] == OP_BRANCH) {
                    regPush(ex, K_BRANCH | regOffset(ex, after) << 2 | regOffset(ex, first) << 17,
                            e.pos);
                } else if (ex->memo != nullptr) {
                    regPush(ex, K_MARK | regOffset(ex, first) << 2, e.pos);
                }
                pos = e.pos;
                scan = alt + REG_HDR;
                break;
            } else {
                regRetake(ex);
                const unsigned char* node = regAt(ex, e.word >> 2);
                if (!regStarChoose(ex, node, e.pos, size_t(e.word >> 17), &pos)) continue;
                scan = regNext(node);
                break;
            }
        }
    }
}

/*
 * regTry --
 *     Tries a match starting at pos.
 * Results:
 *     1 with the match record filled, or 0.
 */
static int regTry(RegExec* ex,                // match state
                  qxRegexpMatch* match,       // out: the match record
                  const unsigned char* pos)   // try position
{
    const unsigned char* end = regRun(ex, pos);
    if (end == nullptr) return 0;
    for (int i = 1; i < QX_REGEXP_NSUBEXP; i++) {
        match->startp[i] = reinterpret_cast<const char*>(ex->sub[i]);
        match->endp[i] = reinterpret_cast<const char*>(ex->sub[QX_REGEXP_NSUBEXP + i]);
    }
    match->startp[0] = reinterpret_cast<const char*>(pos);
    match->endp[0] = reinterpret_cast<const char*>(end);
    return 1;
}

/*
 * regSetTable --
 *     The table of the characters a bracket-expression node (ANYOF or
 *     ANYBUT) takes: 256 flags by character, 0 never set.  The tables of
 *     the two sets asked for last are kept, by their text (the one not
 *     asked for last is replaced first): a scan calls the search once per
 *     match.
 * Results:
 *     The table, or null for a set too long to keep.
 */
static const unsigned char* regSetTable(const unsigned char* node)   // ANYOF or ANYBUT
{
    struct Kept {
        unsigned char set[256];     // the node's code, then the set text with its zero
        unsigned char table[256];
    };
    static Kept kept[2];
    static int older;               // the entry to replace next
    const unsigned char* set = node + REG_HDR;
    size_t n = strlen(reinterpret_cast<const char*>(set));
    if (n + 2 > sizeof kept[0].set) return nullptr;
    for (int i = 0; i < 2; i++) {
        if (kept[i].set[0] == node[0] && memcmp(kept[i].set + 1, set, n + 1) == 0) {
            older = i ^ 1;
            return kept[i].table;
        }
    }
    Kept& k = kept[older];
    older ^= 1;
    regFillTable(k.table, node);
    k.set[0] = node[0];
    memcpy(k.set + 1, set, n + 1);
    return k.table;
}

/*
 * regFirstSet --
 *     When every match begins with a character of a set (a single
 *     top-level branch whose first node is a bracket expression), the
 *     table of the characters a match can begin with, so that the search
 *     skips the others without trying them.
 * Results:
 *     The table (see regSetTable), or null.
 */
static const unsigned char* regFirstSet(const unsigned char* prog)   // the program
{
    const unsigned char* branch = prog + 1;
    if (regNext(branch)[0] != OP_END) return nullptr;
    const unsigned char* node = branch + REG_HDR;
    if (node[0] != OP_ANYOF && node[0] != OP_ANYBUT) return nullptr;
    return regSetTable(node);
}

/*
 * regExec --
 *     Looks for the leftmost match of a program in a text that begins at
 *     from: "^" still means the start of the whole text.
 * Results:
 *     1 on a match, 0 otherwise.
 * Side effects:
 *     Clears the match record once a start position is tried, and fills
 *     it on a match.
 */
static int regExec(qxRegexp* program,       // from qxRegexpCompile
                   qxRegexpMatch* match,    // out: the match record
                   const char* text,        // the whole text
                   const char* from)        // where the search begins, in text
{
    const unsigned char* prog = qxRegexpProgram(program);
    if (prog[0] != REG_MAGIC) regFail("corrupted program");

    // A set and a run of a set: one pass, no choices.
    if (const unsigned char* first = program->run) {
        const unsigned char* run = first + 256;
        bool cleared = false;
        for (const unsigned char* s = reinterpret_cast<const unsigned char*>(from); *s != '\0'; s++) {
            if (!first[*s]) continue;
            if (!cleared) {
                memset(match, 0, sizeof *match);
                cleared = true;
            }
            const unsigned char* end = s + 1;
            while (run[*end]) end++;
            if (program->runPlus && end == s + 1) continue;
            match->startp[0] = reinterpret_cast<const char*>(s);
            match->endp[0] = reinterpret_cast<const char*>(end);
            return 1;
        }
        return 0;
    }

    // A literal every match contains: no literal, no match.  The literal
    // is its node's zero-terminated operand, so one pass of strstr tells.
    if (program->must != nullptr && strstr(from, program->must) == nullptr) return 0;

    RegExec ex;
    ex.prog = prog;
    ex.bol = reinterpret_cast<const unsigned char*>(text);
    memset(ex.sub, 0, sizeof ex.sub);
    ex.stack = ex.inlineStack;
    ex.top = 0;
    ex.capacity = REG_INLINE_STACK;
    ex.memo = nullptr;
    ex.memoMask = 0;
    ex.memoCount = 0;
    ex.retaken = 0;
    RegExecGuard guard{&ex};

    // A failed try leaves the positions null, so clearing once is
    // clearing at every try.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(from);
    if (program->anchored) {
        memset(match, 0, sizeof *match);
        return s == ex.bol && regTry(&ex, match, s);
    }
    if (program->start != '\0') {
        // Every match begins with the literal of the first node, whose
        // first character is start: only where the whole literal stands
        // is a match tried (strstr finds it in one pass; strchr when it is
        // one character long).
        const char* prefix = reinterpret_cast<const char*>(prog + 1 + 2 * REG_HDR);
        bool single = prog[1 + REG_HDR] != OP_EXACTLY || prefix[0] != program->start ||
                      prefix[1] == '\0';
        bool cleared = false;
        for (;;) {
            const char* at = reinterpret_cast<const char*>(s);
            at = single ? strchr(at, (unsigned char)program->start) : strstr(at, prefix);
            if (at == nullptr) return 0;
            s = reinterpret_cast<const unsigned char*>(at);
            if (!cleared) {
                memset(match, 0, sizeof *match);
                cleared = true;
            }
            if (regTry(&ex, match, s)) return 1;
            s++;
        }
    }
    if (const unsigned char* in = regFirstSet(prog)) {
        bool cleared = false;
        for (; *s != '\0'; s++) {
            if (!in[*s]) continue;
            if (!cleared) {
                memset(match, 0, sizeof *match);
                cleared = true;
            }
            if (regTry(&ex, match, s)) return 1;
        }
        return 0;
    }
    memset(match, 0, sizeof *match);
    do {
        if (regTry(&ex, match, s)) return 1;
    } while (*s++ != '\0');
    return 0;
}

/*
 * qxRegexpExec --
 *     Looks for the leftmost match of a program in a text.
 * Results:
 *     1 on a match, 0 otherwise.
 * Side effects:
 *     Clears the match record once a start position is tried, and fills
 *     it on a match.  Throws for a null argument or a damaged program.
 */
int qxRegexpExec(qxRegexp* program,       // from qxRegexpCompile
                 qxRegexpMatch* match,    // out: the match record
                 const char* text)        // text to search
{
    if (program == nullptr || text == nullptr || match == nullptr) regFail("NULL parameter");
    return regExec(program, match, text, text);
}

/*
 * qxRegexpExecFrom --
 *     Looks for the leftmost match that begins at offset or later, the
 *     text being the whole text: "^" matches only at its start, and
 *     anything before offset is context, not a new beginning.  The way to
 *     find every match of a line: start again after each match.
 * Results:
 *     1 on a match, 0 otherwise (also for an offset past the text's end).
 * Side effects:
 *     As qxRegexpExec.
 */
int qxRegexpExecFrom(qxRegexp* program,       // from qxRegexpCompile
                     qxRegexpMatch* match,    // out: the match record
                     const char* text,        // the whole text
                     size_t offset)           // where the search begins
{
    if (program == nullptr || text == nullptr || match == nullptr) regFail("NULL parameter");
    if (offset > strlen(text)) return 0;
    return regExec(program, match, text, text + offset);
}

/*
 * ----------------------------------------------------------------------
 * Templates and sub-match texts
 * ----------------------------------------------------------------------
 */

/*
 * regSubst --
 *     Expands a template: "&" is the whole match, a backslash and a digit
 *     n the text of slot n (nothing when unset), "\\" one backslash and
 *     "\&" an ampersand; a backslash before anything else stands as it is.
 *     Writes at most size - 1 characters and the terminating zero.
 * Results:
 *     1 when the whole expansion fitted, -1 when it was cut.
 */
static int regSubst(qxRegexp* program,             // the matched program
                    const qxRegexpMatch* match,    // its match record
                    const char* source,            // the template
                    char* dest,                    // out: the expansion
                    size_t size)                   // bytes dest holds
{
    if (program == nullptr || match == nullptr || source == nullptr || dest == nullptr) {
        regFail("NULL parm to qxRegexpReplace");
    }
    if (qxRegexpProgram(program)[0] != REG_MAGIC) {
        regFail("damaged regexp fed to qxRegexpReplace");
    }
    size_t room = size > 0 ? size - 1 : 0;   // characters that fit
    size_t n = 0;                             // characters of the expansion
    auto put = [&](const char* s, size_t len) {
        if (n < room) memcpy(dest + n, s, len < room - n ? len : room - n);
        n += len;
    };
    for (const char* src = source; *src != '\0';) {
        char c = *src++;
        int no = -1;
        if (c == '&') {
            no = 0;
        } else if (c == '\\' && *src >= '0' && *src <= '9') {
            no = *src++ - '0';
        }
        if (no < 0) {
            if (c == '\\' && (*src == '\\' || *src == '&')) c = *src++;
            put(&c, 1);
            continue;
        }
        const char* start = match->startp[no];
        const char* end = match->endp[no];
        if (start == nullptr || end == nullptr) continue;
        if (end < start || strnlen(start, size_t(end - start)) < size_t(end - start)) {
            regFail("damaged match string");
        }
        put(start, size_t(end - start));
    }
    if (size > 0) dest[n < room ? n : room] = '\0';
    return n < size ? 1 : -1;
}

/*
 * qxRegexpReplace --
 *     Expands a template from a match into dest, which the caller makes
 *     large enough.  Nothing checks that: our own code must use
 *     qxRegexpReplaceN instead.
 * Side effects:
 *     Throws for a null argument, a damaged program or a damaged match.
 */
void qxRegexpReplace(qxRegexp* program,            // the matched program
                     const qxRegexpMatch* match,   // its match record
                     const char* source,           // the template
                     char* dest)                   // out: the expansion
{
    regSubst(program, match, source, dest, SIZE_MAX);
}

/*
 * qxRegexpReplaceN --
 *     qxRegexpReplace into a buffer of the given size, the form our own
 *     code uses: the expansion is cut to size - 1 characters and always
 *     terminated (size 0 writes nothing).
 * Results:
 *     1 when the whole expansion fitted, -1 when it was cut.
 */
int qxRegexpReplaceN(qxRegexp* program,            // the matched program
                     const qxRegexpMatch* match,   // its match record
                     const char* source,           // the template
                     char* dest,                   // out: the expansion
                     size_t size)                  // bytes dest holds
{
    return regSubst(program, match, source, dest, size);
}

/*
 * regSlot --
 *     The text of a slot of a match record.
 * Results:
 *     Its length, 0 when the slot is out of range, unset or empty.
 */
static size_t regSlot(const qxRegexpMatch* match,   // the match record
                      int slot,                     // 0 to 9
                      const char** startp)          // out: the text
{
    if (match == nullptr || slot < 0 || slot >= QX_REGEXP_NSUBEXP) return 0;
    const char* start = match->startp[slot];
    const char* end = match->endp[slot];
    if (start == nullptr || end == nullptr || end <= start) return 0;
    *startp = start;
    return size_t(end - start);
}

/*
 * qxRegexpGetMatchAlloc --
 *     Copies the text of a slot.
 * Results:
 *     A new managed string (qxStrFree), or null when the slot is unset or
 *     empty.
 */
char* qxRegexpGetMatchAlloc(const qxRegexpMatch* match,   // the match record
                            int slot)                     // 0 to 9
{
    const char* start = nullptr;
    size_t len = regSlot(match, slot, &start);
    if (len == 0) return nullptr;
    char* s = qxStrAlloc(len + 1);
    memcpy(s, start, len);
    s[len] = '\0';
    return s;
}

/*
 * qxRegexpGetMatch --
 *     Copies the text of a slot into dest, terminated.
 * Results:
 *     1 when it fitted, -1 when it was cut to size - 1 characters, 0 (dest
 *     empty) when the slot is unset or empty.
 */
int qxRegexpGetMatch(const qxRegexpMatch* match,   // the match record
                     int slot,                     // 0 to 9
                     char* dest,                   // out: the text
                     size_t size)                  // bytes dest holds
{
    const char* start = nullptr;
    size_t len = regSlot(match, slot, &start);
    if (size == 0) return len == 0 ? 0 : -1;
    if (len == 0) {
        dest[0] = '\0';
        return 0;
    }
    size_t n = len < size ? len : size - 1;
    memcpy(dest, start, n);
    dest[n] = '\0';
    return n == len ? 1 : -1;
}
