// The printf-format parser: pieces of known formats, the stop and
// pass-through rules, and a comparison with the conversion pattern run by
// std::regex on many generated formats.

#include "qxEx.h"
#include "qxSpFmt.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// What the accessors say about one piece.
struct Piece {
    // The kind is one of qxSpFmtText, qxSpFmtBad or qxSpFmtConv; text and bad pieces keep every
    // other field at its default, so they compare by kind and desc alone.
    int kind = 0;
    std::string desc;           // qxSpFmtDescStr
    std::string flags = "-";    // qxSpFmtArgFlags, "-" for null
    std::string conv = "-";     // qxSpFmtArgConv, "-" for null
    // A value of -1 means the conversion did not give that field. argIs holds the type code, with
    // qxSpFmtWidthArg and qxSpFmtPrecArg OR'ed in when the width or precision comes from an
    // argument.
    int position = -1, width = -1, precision = -1, argIs = 0;

    // The defaulted equality lets EXPECT_EQ compare whole piece vectors in one step.
    bool operator==(const Piece&) const = default;
};

// Printing every field makes a failed vector comparison show which accessor disagreed.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << "{kind " << p.kind << " desc \"" << p.desc << "\" flags \"" << p.flags
              << "\" conv " << p.conv << " pos " << p.position << " width " << p.width
              << " prec " << p.precision << " argIs " << p.argIs << "}";
}

// The parse callback copies each descriptor's accessor results into the vector passed as the user
// word. Returning 1 lets the parse go on to the next piece.
int record(qxSpFmtDesc* d, qxWord user) {
    auto* pieces = reinterpret_cast<std::vector<Piece>*>(user);
    Piece p;
    p.kind = qxSpFmtDescIs(d);
    p.desc = qxSpFmtDescStr(d);
    if (qxSpFmtArgFlags(d) != nullptr) p.flags = qxSpFmtArgFlags(d);
    if (qxSpFmtArgConv(d) != nullptr) p.conv = qxSpFmtArgConv(d);
    p.position = qxSpFmtArgPosition(d);
    p.width = qxSpFmtArgWidth(d);
    p.precision = qxSpFmtArgPrecision(d);
    p.argIs = qxSpFmtArgIs(d);
    // Checks that qxSpFmtOrigStr agrees with the descriptor's own format field for every piece.
    EXPECT_EQ(qxSpFmtOrigStr(d), d->format);
    pieces->push_back(p);
    return 1;
}

// The expected result is 1 because the parse returns the last callback's value, and record always
// returns 1.
std::vector<Piece> parse(const char* format) {
    std::vector<Piece> pieces;
    EXPECT_EQ(qxSpFmtParse(format, record, reinterpret_cast<qxWord>(&pieces)), 1);
    return pieces;
}

Piece text(const char* t) {
    Piece p;
    p.kind = qxSpFmtText;
    p.desc = t;
    return p;
}

Piece bad(const char* rest) {
    Piece p;
    p.kind = qxSpFmtBad;
    p.desc = rest;
    return p;
}

Piece conv(const char* whole, const char* flags, const char* letters, int position, int width,
           int precision, int argIs) {
    Piece p;
    p.kind = qxSpFmtConv;
    p.desc = whole;
    p.flags = flags;
    p.conv = letters;
    p.position = position;
    p.width = width;
    p.precision = precision;
    p.argIs = argIs;
    return p;
}

}  // namespace

TEST(qxSpFmt, PiecesOfKnownFormats) {
    // Short names for the bits that mark a width or precision read from an argument, OR'ed into
    // the type code below.
    const int W = qxSpFmtWidthArg, P = qxSpFmtPrecArg;
    const struct {
        const char* format;
        std::vector<Piece> pieces;
    } cases[] = {
        {"", {text("")}},
        {"abc", {text("abc")}},
        {"100%%", {text("100%")}},
        {"%%%%x%%", {text("%%x%")}},
        {"%-08.3ld", {conv("%-08.3ld", "-0", "ld", -1, 8, 3, 3)}},
        {"a%db", {text("a"), conv("%d", "-", "d", -1, -1, -1, 1), text("b")}},
        {"%hd%hn%ln%n%c%s%p%e%X",
         {conv("%hd", "-", "hd", -1, -1, -1, 2), conv("%hn", "-", "hn", -1, -1, -1, 32),
          conv("%ln", "-", "ln", -1, -1, -1, 48), conv("%n", "-", "n", -1, -1, -1, 16),
          conv("%c", "-", "c", -1, -1, -1, 6), conv("%s", "-", "s", -1, -1, -1, 7),
          conv("%p", "-", "p", -1, -1, -1, 8), conv("%e", "-", "e", -1, -1, -1, 4),
          conv("%X", "-", "X", -1, -1, -1, 1)}},
        {"%1$s %s", {conv("%1$s", "-", "s", 1, -1, -1, 7), text(" "), bad("%s")}},
        {"%s %1$s", {conv("%s", "-", "s", -1, -1, -1, 7), text(" "), bad("%1$s")}},
        {"%2$d", {conv("%2$d", "-", "d", 2, -1, -1, 1), bad("")}},
        {"%2$s %1$s!", {conv("%2$s", "-", "s", 2, -1, -1, 7), text(" "),
                        conv("%1$s", "-", "s", 1, -1, -1, 7), text("!")}},
        {"%#d", {bad("%#d")}},
        {"%.2c", {bad("%.2c")}},
        {"%#p", {bad("%#p")}},
        {"%.3p", {bad("%.3p")}},
        {"%#x", {conv("%#x", "#", "x", -1, -1, -1, 1)}},
        {"%.2s", {conv("%.2s", "-", "s", -1, -1, 2, 7)}},
        {"%*.*f", {conv("%*.*f", "-", "f", -1, -1, -1, 4 | W | P)}},
        {"%1$*2$d", {conv("%1$*2$d", "-", "d", 1, 2, -1, 1 | W)}},
        {"%1$.*2$e", {conv("%1$.*2$e", "-", "e", 1, -1, 2, 4 | P)}},
        {"%1$*d", {bad("%1$*d")}},
        {"%*1$d", {bad("%*1$d")}},
        {"%.g", {conv("%.g", "-", "g", -1, -1, 1, 4)}},
        {"%.G", {conv("%.G", "-", "G", -1, -1, 1, 4)}},
        {"%.0g", {conv("%.0g", "-", "g", -1, -1, 1, 4)}},
        {"%.d", {conv("%.d", "-", "d", -1, -1, 0, 1)}},
        {"ab%y", {text("ab"), bad("%y")}},
        {"%y tail", {bad("%y tail")}},
        {"50%", {text("50"), bad("%")}},
        {"%lf", {bad("%lf")}},
        {"%lld", {bad("%lld")}},
        {"%0$d", {bad("%0$d")}},
        {"%100$d", {bad("%100$d")}},
        {"%99$d", {conv("%99$d", "-", "d", 99, -1, -1, 1), bad("")}},
        {"%00012d", {conv("%00012d", "000", "d", -1, 12, -1, 1)}},
        {"%99999999999d", {conv("%99999999999d", "-", "d", -1, INT_MAX, -1, 1)}},
    };
    // SCOPED_TRACE names the format in any failure, since cases hold no other label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(parse(c.format), c.pieces);
    }
}

// A null format or a null callback gives 0 without calling anything.
TEST(qxSpFmt, NullArgumentsAndStops) {
    std::vector<Piece> pieces;
    EXPECT_EQ(qxSpFmtParse(nullptr, record, 0), 0);
    EXPECT_EQ(qxSpFmtParse("%d", nullptr, 0), 0);

    // A callback that returns 0 stops the parse: the rest is not delivered.
    int calls = 0;
    auto stop = [](qxSpFmtDesc*, qxWord user) -> int {
        ++*reinterpret_cast<int*>(user);
        return 0;
    };
    // The first piece "abc" is delivered, the callback returns 0, and neither conversion is seen.
    EXPECT_EQ(qxSpFmtParse("abc%d%s", stop, reinterpret_cast<qxWord>(&calls)), 0);
    EXPECT_EQ(calls, 1);

    // The result is that of the last call.
    auto seven = [](qxSpFmtDesc*, qxWord) -> int { return 7; };
    // Both a conversion list and a bad piece end with the result of the final callback.
    EXPECT_EQ(qxSpFmtParse("a%db", seven, 0), 7);
    EXPECT_EQ(qxSpFmtParse("%y", seven, 0), 7);
}

// Long formats take their work buffer from the heap; an exception from the
// callback passes through and the buffer is not lost (the sanitizer build
// checks for leaks).
TEST(qxSpFmt, LongFormatAndExceptionsPassThrough) {
    // Each repetition adds "word ", a conversion and " % " to the format. The text after one
    // conversion merges with the next "word ", so 300 repetitions give 1 + 300 × 2 = 601 pieces.
    std::string format;
    for (int i = 0; i < 300; i++) format += "word %-12.5ld %% ";
    std::vector<Piece> pieces = parse(format.c_str());
    ASSERT_EQ(pieces.size(), 601u);
    EXPECT_EQ(pieces[1], conv("%-12.5ld", "-", "ld", -1, 12, 5, 3));
    EXPECT_EQ(pieces[2], text(" % word "));
    EXPECT_EQ(pieces[600], text(" % "));

    // The throw happens on the first conversion, in the middle of a long parse.
    auto thrower = [](qxSpFmtDesc* d, qxWord) -> int {
        if (qxSpFmtDescIs(d) == qxSpFmtConv) qxExThrow2(qxExFailed, "test", qxErrSevError, "x");
        return 1;
    };
    bool caught = false;
    // The handler runs only for qxExFailed. qxExDispose releases the caught error so that it is
    // not left pending.
    qxExTry(qxExFailed, [&] { qxSpFmtParse(format.c_str(), thrower, 0); },
            [&] {
                caught = true;
                qxExDispose();
            });
    EXPECT_TRUE(caught);
}

// A callback may parse another format: each parse has its own record.
TEST(qxSpFmt, NestedParse) {
    struct Outer {
        std::vector<std::string> seen;
    } outer;
    // The descriptor string is read before and after an inner parse, to show the inner parse
    // leaves the outer descriptor unchanged. inner[1] is the "%5s" conversion after the text "x".
    auto cb = [](qxSpFmtDesc* d, qxWord user) -> int {
        auto* o = reinterpret_cast<Outer*>(user);
        std::string before = qxSpFmtDescStr(d);
        std::vector<Piece> inner;
        qxSpFmtParse("x%5sy", record, reinterpret_cast<qxWord>(&inner));
        o->seen.push_back(before + "|" + qxSpFmtDescStr(d) + "|" + inner[1].desc);
        return 1;
    };
    qxSpFmtParse("a%db", cb, reinterpret_cast<qxWord>(&outer));
    EXPECT_EQ(outer.seen, (std::vector<std::string>{"a|a|%5s", "%d|%d|%5s", "b|b|%5s"}));
}

/*
 * ----------------------------------------------------------------------
 * The same rules, driven by the conversion pattern as written.
 * ----------------------------------------------------------------------
 */

namespace {

// Group 2 is the position (1 to 99, no leading zero) and 3 the flags. Group 4 is the width, 5 the
// dot with precision and 6 the precision alone. Group 7 holds the size and letter that typeCode
// reads.
const std::regex& conversionPattern() {
    static const std::regex pattern(
        R"(^%(([1-9][0-9]?)\$)?([-+ #0]*)?([0-9]*|\*|\*[1-9][0-9]?\$)?)"
        R"((\.([0-9]*|\*|\*[1-9][0-9]?\$))?([hl]?[diouxXn]|[eEfgGcsp]))");
    return pattern;
}

// Maps the letters to the parser's type codes. For example, "hd" gives 2, "ln" gives 48, "f" gives
// 4, and "p" falls through to 8.
int typeCode(const std::string& conv) {
    static const std::string ints = "diouxX";
    char last = conv.back();
    char size = conv.size() == 2 ? conv[0] : 0;
    if (ints.find(last) != std::string::npos) return size == 'h' ? 2 : size == 'l' ? 3 : 1;
    if (last == 'n') return size == 'h' ? 32 : size == 'l' ? 48 : 16;
    if (std::string("eEfgG").find(last) != std::string::npos) return 4;
    return last == 'c' ? 6 : last == 's' ? 7 : 8;
}

// Clamps after every digit, so "99999999999" stops at INT_MAX before the long long could overflow.
int saturated(const std::string& digits) {
    long long v = 0;
    for (char ch : digits) v = std::min<long long>(v * 10 + (ch - '0'), INT_MAX);
    return int(v);
}

// Parses as the pattern says, with std::regex matching each conversion.
std::vector<Piece> oracle(const std::string& format) {
    std::vector<Piece> out;
    std::set<int> used;
    // plain counts conversions without a position, and positional records that one had a position.
    // The two cannot mix in one format.
    int plain = 0;
    bool positional = false;
    std::string pending;
    size_t i = 0;
    // Applies the position rules; false for a bad conversion.
    auto usePosition = [&](int pos) {
        if (plain > 0) return false;
        positional = true;
        used.insert(pos);
        return true;
    };
    while (i < format.size()) {
        if (format[i] != '%') {
            pending += format[i++];
            continue;
        }
        // "%%" joins the pending text. A lone trailing "%" is not matched here; the regex then
        // fails on it, as in "50%".
        if (i + 1 < format.size() && format[i + 1] == '%') {
            pending += '%';
            i += 2;
            continue;
        }
        // Pending text is flushed before every conversion, so text pieces never sit next to each
        // other.
        if (!pending.empty()) out.push_back(text(pending.c_str()));
        pending.clear();
        std::smatch m;
        auto from = format.begin() + long(i);
        // A bad piece carries everything from its "%" to the end, and the parse ends there. For
        // example, "%y tail" gives one bad piece.
        std::string rest(from, format.end());
        if (!std::regex_search(from, format.end(), m, conversionPattern(),
                               std::regex_constants::match_continuous)) {
            out.push_back(bad(rest.c_str()));
            return out;
        }
        Piece p;
        p.kind = qxSpFmtConv;
        p.desc = m.str(0);
        p.conv = m.str(7);
        p.argIs = typeCode(p.conv);
        bool ok = true;
        if (m[2].matched) {
            p.position = std::stoi(m.str(2));
            ok = usePosition(p.position);
        } else if (positional) {
            ok = false;
        } else {
            // plain is counted before the width is checked. "%*1$d" is therefore refused by
            // usePosition even though it is the first conversion.
            plain++;
        }
        // Width (group 4) and precision (group 6, its dot in group 5).
        auto field = [&](const std::string& f, int bit, int& slot) {
            if (f.empty()) return true;
            if (f[0] != '*') {
                slot = saturated(f);
                return true;
            }
            p.argIs |= bit;
            if (f.size() == 1) return !positional;
            slot = std::stoi(f.substr(1));
            return usePosition(slot);
        };
        if (ok) ok = field(m.str(4), qxSpFmtWidthArg, p.width);
        if (ok && m[5].matched) {
            // A dot with no digits sets precision 0, as in "%.d". An empty field then leaves it at
            // 0.
            if (m.str(6).empty()) p.precision = 0;
            ok = field(m.str(6), qxSpFmtPrecArg, p.precision);
        }
        std::string flags = m.str(3);
        if (!flags.empty()) p.flags = flags;
        // '#' is allowed only with o, x, X and the floating letters. "%#d" and "%#p" are bad, and
        // "%#x" is accepted.
        if (flags.find('#') != std::string::npos &&
            p.conv.find_first_of("oxXeEfgG") == std::string::npos)
            ok = false;
        // A precision is allowed only with integer, floating and "s" conversions, so "%.2c" and
        // "%.3p" are bad.
        if (m[5].matched && p.conv.find_first_of("diouxXeEfgGs") == std::string::npos) ok = false;
        if (!ok) {
            out.push_back(bad(rest.c_str()));
            return out;
        }
        // A zero precision on g or G becomes 1, so "%.g" and "%.0g" both report 1.
        if (p.precision == 0 && (p.conv == "g" || p.conv == "G")) p.precision = 1;
        out.push_back(p);
        // The loop continues right after the matched conversion.
        i += size_t(m.length(0));
    }
    // Every position from 1 to the highest used must appear. "%2$d" or "%99$d" leaves position 1
    // unused and ends in bad(""), and any trailing text is not delivered.
    if (!used.empty()) {
        for (int pos = 1; pos <= *used.rbegin(); pos++) {
            if (!used.count(pos)) {
                out.push_back(bad(""));
                return out;
            }
        }
    }
    // An empty format still yields one empty text piece; otherwise only leftover text is added.
    if (!pending.empty() || format.empty()) out.push_back(text(pending.c_str()));
    return out;
}

// Formats made of pieces that sit near the pattern's edges.
std::string randomFormat(std::mt19937& rng) {
    // "%" appears three times to make conversions more frequent. "y", "L" and "ab" exercise
    // letters the pattern rejects and plain text.
    static const char* const atoms[] = {
        "%", "%", "%", "%%", "$", "*", ".", "0", "1", "2", "9", "10", "1$", "2$", "3$", "12$",
        "*1$", "*2$", "-", "+", " ", "#", "h", "l", "d", "i", "o", "u", "x", "X", "n", "e",
        "E", "f", "g", "G", "c", "s", "p", "y", "L", "ab"};
    std::string f;
    // Between 0 and 11 atoms, so empty formats are generated too.
    int n = int(rng() % 12);
    for (int i = 0; i < n; i++) f += atoms[rng() % (sizeof atoms / sizeof atoms[0])];
    return f;
}

// Formats of well-formed conversions, with and without positions.
std::string structuredFormat(std::mt19937& rng) {
    static const char* const convs[] = {"d", "hd", "ld", "i", "o", "u", "hx", "X", "n", "hn",
                                        "ln", "e", "E", "f", "g", "G", "c", "s", "p"};
    static const char* const flags[] = {"", "", "-", "0", "#", "+ ", "-0", "#0"};
    static const char* const fields[] = {"", "", "5", "12", "0", "*", "*1$", "*2$", "*3$"};
    // Half the formats are fully positional. In the others, about one conversion in ten still gets
    // a position, which mixes the two styles and produces bad pieces.
    bool positions = rng() % 2;
    std::string f;
    int n = 1 + int(rng() % 4);
    for (int i = 0; i < n; i++) {
        // About one conversion in three gets a " x" prefix, so text pieces sit between
        // conversions.
        f += rng() % 3 ? "%" : " x%";
        // Positions range from 1 to 4, so gaps are common and exercise the final check.
        if (positions || rng() % 10 == 0) f += std::to_string(1 + rng() % 4) + "$";
        f += flags[rng() % 8];
        f += fields[rng() % 9];
        if (rng() % 3 == 0) f += std::string(".") + fields[rng() % 9];
        f += convs[rng() % 19];
    }
    return f;
}

}  // namespace

TEST(qxSpFmt, AgreesWithThePattern) {
    // A fixed seed makes a failing format reproducible.
    std::mt19937 rng(20240611);
    int conversions = 0, bads = 0;
    for (int i = 0; i < 40000; i++) {
        // The two generators alternate: even iterations use well-formed conversions, odd ones use
        // atom soup near the pattern's edges.
        std::string format = i % 2 ? randomFormat(rng) : structuredFormat(rng);
        std::vector<Piece> expected = oracle(format);
        for (const Piece& p : expected) {
            conversions += p.kind == qxSpFmtConv;
            bads += p.kind == qxSpFmtBad;
        }
        // ASSERT stops at the first mismatch and prints the format that caused it.
        ASSERT_EQ(parse(format.c_str()), expected) << "format \"" << format << "\"";
    }
    // The generators reach both outcomes often.
    EXPECT_GT(conversions, 20000);
    // Both counts must reach their floor, so a generator change cannot silently drop either
    // outcome.
    EXPECT_GT(bads, 10000);
}
