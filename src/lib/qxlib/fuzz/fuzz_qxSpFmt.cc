// fuzz_qxSpFmt.cc -- the printf-format parser and the formatter on formats
// taken from the input.
//
// The parser first plans the call: the class of every argument the format
// fetches (int, long, double or pointer), in the order it fetches them.
// The formatter is then called with safe values of exactly those classes:
// any mix for up to MIX_SLOTS arguments, one class for up to UNIFORM_SLOTS.
// Pointers point at writable, zero-terminated storage, so "%s" reads and
// "%n" writes stay in bounds.

#include "qxEx.h"
#include "qxSpFmt.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

enum { SLOT_INT, SLOT_LONG, SLOT_DOUBLE, SLOT_POINTER };

const int MIX_SLOTS = 4;
const int UNIFORM_SLOTS = 12;
const long GROWING_LIMIT = 1 << 20;    // run the growing forms below this

const int ints[] = {7, -3, 0, 65537, INT_MIN, 42, 12, 1000001};
const long longs[] = {LONG_MIN, -1, 123456789012L, 0, 5, LONG_MAX};
const double doubles[] = {3.25, -1e10, 1e300, 0.0, NAN, -INFINITY, 5e-324, 123.456};
const char* const texts[] = {"abc", "", "hello world", "%d", "x"};
alignas(long) char storage[UNIFORM_SLOTS][32];

// What the parser says about the format.
struct Plan {
    const char* format;
    std::string rebuilt;            // the pieces, put back together
    std::vector<int> slots;         // plain format: classes in fetch order
    int byPosition[QX_SPFMT_MAXPOS + 1];    // positional: first class, or -1
    long bound = 0;                 // upper bound of the text's length
    bool bad = false;
    bool counts = false;            // has an "n" conversion
};

int slotOf(int type) {
    switch (type) {
    case qxSpFmtInt: case qxSpFmtShort: case qxSpFmtChar: return SLOT_INT;
    case qxSpFmtLong: return SLOT_LONG;
    case qxSpFmtDouble: return SLOT_DOUBLE;
    default: return SLOT_POINTER;
    }
}

void useSlot(Plan* p, int position, int slot) {
    if (position < 0) {
        p->slots.push_back(slot);
    } else if (p->byPosition[position] < 0) {
        p->byPosition[position] = slot;
    }
}

// Checks each piece against the format and plans the arguments.
int planPiece(qxSpFmtDesc* d, qxWord user) {
    Plan* p = reinterpret_cast<Plan*>(user);
    const char* desc = qxSpFmtDescStr(d);
    if (qxSpFmtOrigStr(d) != p->format) abort();
    switch (qxSpFmtDescIs(d)) {
    case qxSpFmtText:
        for (const char* c = desc; *c != '\0'; c++) p->rebuilt += *c == '%' ? "%%" : std::string(1, *c);
        p->bound += long(strlen(desc));
        if (qxSpFmtArgIs(d) != 0 || qxSpFmtArgConv(d) != nullptr) abort();
        return 1;
    case qxSpFmtBad:
        p->bad = true;
        // Text before a bad "%" was delivered; a gap in the positions is
        // found at the end, before the last text.
        if (*desc != '\0' && p->rebuilt != std::string(p->format, size_t(desc - p->format)))
            abort();
        if (std::string(p->format).compare(0, p->rebuilt.size(), p->rebuilt) != 0) abort();
        return 1;
    case qxSpFmtConv:
        break;
    default:
        abort();
    }
    if (desc[0] != '%' || strncmp(desc, d->scan, strlen(desc)) != 0) abort();
    p->rebuilt += desc;
    int type = qxSpFmtArgIs(d);
    int width = qxSpFmtArgWidth(d), precision = qxSpFmtArgPrecision(d);
    if ((type & qxSpFmtWidthArg) != 0) {
        useSlot(p, width, SLOT_INT);
        width = 70000;
    }
    if ((type & qxSpFmtPrecArg) != 0) {
        useSlot(p, precision, SLOT_INT);
        precision = 70000;
    }
    int code = type & 0xFF;
    if (code == 0 || code != qxSpFmtTypeOf(qxSpFmtArgConv(d))) abort();
    useSlot(p, qxSpFmtArgPosition(d), slotOf(code));
    p->counts |= code >= qxSpFmtIntPtr;
    p->bound += long(std::max(width, 0)) + long(std::max(precision, 0)) + 400;
    return 1;
}

void resetStorage() {
    for (int i = 0; i < UNIFORM_SLOTS; i++) {
        memset(storage[i], 0, sizeof storage[i]);
        strcpy(storage[i], texts[i % 5]);
    }
}

// The safe value of class T for argument i.
template <class T>
T value(size_t i);
template <>
int value<int>(size_t i) { return ints[i % 8]; }
template <>
long value<long>(size_t i) { return longs[i % 6]; }
template <>
double value<double>(size_t i) { return doubles[i % 8]; }
template <>
void* value<void*>(size_t i) { return storage[i % UNIFORM_SLOTS]; }

// Runs every form of the formatter with the arguments and compares them.
template <class... A>
void runAll(const Plan& p, A... args) {
    char small[32];
    int fits = -2;
    resetStorage();
    qxExTry(qxExFailed, [&] { fits = qxSprintf(small, sizeof small, p.format, args...); },
            [&] { qxExDispose(); });
    if (fits != -2 && strlen(small) >= sizeof small) abort();
    if (p.bound > GROWING_LIMIT) return;

    std::string alloc, shared;
    bool threw = true;
    resetStorage();
    qxExTry(qxExFailed, [&] {
        char* text = qxSprintfAlloc(p.format, args...);
        alloc = text;
        qxStrFree(text);
        resetStorage();
        shared = qxSprintfStatic(p.format, args...);
        threw = false;
    }, [&] { qxExDispose(); });
    if (threw || p.counts) return;
    if (alloc != shared) abort();
    if (fits == 0 && alloc != small) abort();
    if (fits == -1 && (alloc.compare(0, strlen(small), small) != 0 || alloc.size() < sizeof small)) abort();
}

// Calls runAll with an argument of the class of each slot.
template <int Depth, class... A>
void dispatch(const Plan& p, const std::vector<int>& slots, A... args) {
    size_t i = sizeof...(A);
    if constexpr (Depth >= MIX_SLOTS) {
        runAll(p, args...);
    } else {
        if (i == slots.size()) return runAll(p, args...);
        switch (slots[i]) {
        case SLOT_INT: return dispatch<Depth + 1>(p, slots, args..., value<int>(i));
        case SLOT_LONG: return dispatch<Depth + 1>(p, slots, args..., value<long>(i));
        case SLOT_DOUBLE: return dispatch<Depth + 1>(p, slots, args..., value<double>(i));
        default: return dispatch<Depth + 1>(p, slots, args..., value<void*>(i));
        }
    }
}

template <class T>
void uniform(const Plan& p) {
    runAll(p, value<T>(0), value<T>(1), value<T>(2), value<T>(3), value<T>(4),
           value<T>(5), value<T>(6), value<T>(7), value<T>(8), value<T>(9),
           value<T>(10), value<T>(11));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    Plan plan;
    plan.format = input.c_str();
    for (int& c : plan.byPosition) c = -1;
    qxSpFmtParse(plan.format, planPiece, reinterpret_cast<qxWord>(&plan));
    if (!plan.bad && plan.rebuilt != plan.format) abort();

    // A positional format fetches its arguments in position order, up to
    // the first position whose class never became known.
    std::vector<int> slots = plan.slots;
    for (int pos = 1; pos <= QX_SPFMT_MAXPOS && plan.byPosition[pos] >= 0; pos++)
        slots.push_back(plan.byPosition[pos]);

    if (slots.size() <= size_t(MIX_SLOTS)) {
        dispatch<0>(plan, slots);
        return 0;
    }
    if (slots.size() > size_t(UNIFORM_SLOTS)) return 0;
    for (int s : slots)
        if (s != slots[0]) return 0;
    switch (slots[0]) {
    case SLOT_INT: uniform<int>(plan); break;
    case SLOT_LONG: uniform<long>(plan); break;
    case SLOT_DOUBLE: uniform<double>(plan); break;
    default: uniform<void*>(plan); break;
    }
    return 0;
}
