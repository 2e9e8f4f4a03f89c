// fuzz_qxStr.cc -- the string utilities on arbitrary bytes: literal round
// trips, bounded decoding and encoding, tokenisers, the lexer and wildcard
// matching against a reference.
//
// Input: text, a zero byte, then a second string used as separators and
// as a wildcard pattern.

#include "qxStr.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

// A destination of exactly size bytes, so any overrun is seen.
std::vector<char> dest(int size) {
    // Filled with '#' rather than zeros, so a missing terminator makes the later strlen or memchr
    // run off the end, where the sanitizer sees it.
    return std::vector<char>(size_t(size), '#');
}

// Copies length bytes rather than up to the first zero, so a stray zero byte in a decoded result
// makes the comparisons fail.
std::string bytes(qxStrBuf* buf) {
    return std::string(qxStrBufString(buf), size_t(buf->length));
}

// Wildcard reference: dynamic programming over pattern and text.
bool refMatch(const std::string& p, const std::string& s, bool fold) {
    // Folds only ASCII 'a'..'z' to upper case, and only when fold is set; every other byte
    // compares as itself.
    auto up = [fold](unsigned char c) { return fold && c >= 'a' && c <= 'z' ? c - 32 : int(c); };
    // row[j] is true when the pattern so far matches the first j bytes of s; row[0] = 1 because
    // the empty pattern matches the empty text.
    std::vector<char> row(s.size() + 1, 0), next(s.size() + 1);
    row[0] = 1;
    for (char pc : p) {
        if (pc == '*') {
            next[0] = row[0];
            // A '*' matches nothing (row[j]) or one more byte (next[j - 1]); for "*" over "ab",
            // row [1,0,0] becomes [1,1,1].
            for (size_t j = 1; j <= s.size(); j++) next[j] = row[j] || next[j - 1];
        } else {
            // Any other pattern byte needs one text byte, so it never matches the empty prefix.
            next[0] = 0;
            for (size_t j = 1; j <= s.size(); j++)
                next[j] = row[j - 1] && (pc == '?' || up((unsigned char)pc) == up((unsigned char)s[j - 1]));
        }
        row.swap(next);
    }
    return row[s.size()];
}

void literals(const std::string& text, int small) {
    // Whole round trip.
    qxStrBuf* enc = qxStrCvtToAsciiAlloc(text.c_str());
    std::string encoded = bytes(enc);
    qxStrBuf* dec = qxStrCvtFromLiteralAlloc(encoded.c_str());
    check(bytes(dec) == text);
    qxStrBufDestroy(dec);

    // Bounded encoding: a prefix of the whole, never split inside an item.
    for (int size : {1, 2, 3, 5, small + 1}) {
        std::vector<char> dst = dest(size);
        check(qxStrCvtToAscii(text.c_str(), dst.data(), size) == dst.data());
        std::string part(dst.data());
        // The piece is shorter than size, so it ended inside dst, and it is a prefix of the whole
        // encoding.
        check(part.size() < size_t(size) && encoded.compare(0, part.size(), part) == 0);
        qxStrBuf* back = qxStrCvtFromLiteralAlloc(part.c_str());
        // Decoding that prefix must give a prefix of the original text.
        check(text.compare(0, size_t(back->length), bytes(back)) == 0);
        qxStrBufDestroy(back);
    }

    // Quoted, through the bounded decoder: all of it and the rest after it.
    std::string quoted = "\"" + encoded + "\"tail";
    // Exactly the text's length plus its terminator, so a decoder that writes one byte too many is
    // caught.
    std::vector<char> dst = dest(int(text.size()) + 1);
    const char* rest = qxStrCvtFromLiteral(quoted.c_str(), dst.data(), int(dst.size()), 0, 0);
    check(rest != nullptr && strcmp(rest, "tail") == 0 && text == dst.data());
    qxStrBufDestroy(enc);

    // The raw bytes as a literal, every way of choosing its end.
    const char* src = text.c_str();
    const int ends[][2] = {{0, 0}, {'"', 0}, {'\'', 0}, {0, ','}, {0, small ? small : 1}};
    for (const auto& end : ends) {
        for (int size : {1, 2, small + 1, int(text.size()) + 1}) {
            std::vector<char> out = dest(size);
            const char* r = qxStrCvtFromLiteral(src, out.data(), size, end[0], end[1]);
            check(memchr(out.data(), '\0', out.size()) != nullptr);
            // Whatever the decoder stops on, a returned pointer stays within the source, including
            // its terminator.
            check(r == nullptr || (r >= src && r <= src + text.size()));
        }
    }
    qxStrBufDestroy(qxStrCvtFromLiteralAlloc(src));
}

void tokenisers(const std::string& text, std::string seps, int small) {
    const char* s = text.c_str();
    const char* end = s + text.size();
    // small is 0..15, so the token buffer is 1..16 bytes.
    int size = small + 1;
    std::vector<char> dst = dest(size);

    for (const char* p = s; (p = qxStrTok(p, dst.data(), size, seps.c_str())) != nullptr;)
        check(p > s && p <= end);
    qxStrBuf* buf = qxStrBufCreate(small);
    for (const char *p = s, *q; (q = qxStrBufTok(p, buf, seps.c_str())) != nullptr; p = q)
        check(q > p && q <= end && buf->length >= 1);
    for (const char *p = s, *q; (q = qxStrBufTokQuote(p, buf, seps.c_str())) != nullptr; p = q)
        check(q > p && q <= end);
    for (const char *p = s, *q; (q = qxStrTokQuote(p, dst.data(), size, seps.c_str())) != nullptr; p = q)
        check(q > p && q <= end && strlen(dst.data()) < size_t(size));
    std::vector<char> lex = dest(size < 2 ? 2 : size);
    int lexemes = 0;
    for (char* l = qxStrLex(s, lex.data(), int(lex.size()), seps.c_str(), " "); l != nullptr;
         l = qxStrLex(nullptr, lex.data(), int(lex.size()), seps.c_str(), " ")) {
        // The text length plus one bounds the lexemes, so a lexer that never stops aborts instead
        // of looping.
        check(++lexemes <= int(text.size()) + 1 && *l != '\0');   // one lexeme may come twice
        if (lexemes == 1) qxStrUnlexdelim(s, seps.empty() ? ' ' : seps[0], " ");
    }

    // Words written back with quoting read back the same.  The separators
    // must not hold the double quote, which opens a quoted word.
    seps.erase(std::remove(seps.begin(), seps.end(), '"'), seps.end());
    if (seps.empty()) seps.push_back(' ');
    std::vector<std::string> words;
    // Words of small bytes with one byte skipped between; the loop runs at i == size too, so there
    // is at least one word. For "abcdef" with small 2 this gives "ab", "de", "".
    for (size_t i = 0; i <= text.size(); i += size_t(small) + 1) words.push_back(text.substr(i, size_t(small)));
    qxStrBuf* line = qxStrBufCreate(0);
    for (const auto& w : words) {
        qxStrBufUntokQuote(w.c_str(), line, QX_STR_UNTOK_QUOTE, seps.c_str());
        // Each word is followed by the first separator, so the quoting tokeniser finds its end.
        qxStrBufAppendChar(line, seps[0]);
    }
    size_t n = 0;
    qxStrBufClear(buf);
    for (const char* p = qxStrBufString(line); (p = qxStrBufTokQuote(p, buf, seps.c_str())) != nullptr;) {
        check(n < words.size() && words[n++] == qxStrBufString(buf));
        qxStrBufClear(buf);
    }
    // Every word must come back, in order and no more.
    check(n == words.size());
    qxStrBufDestroy(line);
    qxStrBufDestroy(buf);
}

void wildcards(const std::string& pattern, const std::string& text) {
    int mat = qxStrMat(pattern.c_str(), text.c_str());
    int imat = qxStrIMat(pattern.c_str(), text.c_str());
    check(mat == 0 || mat == 1);
    // Ignoring case can only turn a miss into a match, never the reverse.
    check(imat >= mat);
    // The reference costs one step per pattern-text cell, so it runs only up to 2^20 cells.
    if ((pattern.size() + 1) * (text.size() + 1) <= (1u << 20)) {
        check(mat == int(refMatch(pattern, text, false)));
        check(imat == int(refMatch(pattern, text, true)));
    }
}

void others(const std::string& text, const std::string& second) {
    const char* table[] = {second.c_str(), "exit", "exec", text.c_str(), nullptr};
    // The table has four entries before its null end, so a result is -2..3.
    int i = qxStrIndex(text.c_str(), table, 4);
    check(i >= -2 && i < 4);
    i = qxStrIindex(second.c_str(), table, 4);
    check(i >= -2 && i < 4);
    int c = qxStrIcmp(text.c_str(), second.c_str());
    check((c < 0) == (qxStrIcmp(second.c_str(), text.c_str()) > 0));
    // A limit of 2^30 exceeds any input, so the bounded compare must agree with the unbounded one.
    check((qxStrNicmp(text.c_str(), second.c_str(), 1 << 30) == 0) == (c == 0));
    qxStrIsnum(text.c_str());
    const char* hit = qxStrISearch(text.c_str(), second.c_str());
    // A hit must start with second, ignoring case, over second's whole length.
    check(hit == nullptr || qxStrNicmp(hit, second.c_str(), int(second.size())) == 0);

    std::string copy = text;
    char* trimmed = qxStrTrim(copy.data());
    char* alloc = qxStrTrimAlloc(text.c_str());
    // Trimming in place and trimming into a new string must agree.
    check(strcmp(trimmed, alloc) == 0);
    qxStrFree(alloc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Larger inputs are skipped, which bounds the tokeniser loops and the reference matcher.
    if (size > 4096) return 0;
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t zero = in.find('\0');
    std::string text = in.substr(0, zero);
    std::string second = zero == std::string::npos ? "" : in.substr(zero + 1);
    second = second.substr(0, second.find('\0'));
    // The last byte picks small, 0..15, the size used for buffers and word lengths.
    int small = size > 0 ? data[size - 1] % 16 : 0;

    literals(text, small);
    // At most eight separator bytes are used.
    tokenisers(text, second.substr(0, 8), small);
    wildcards(second, text);
    others(text, second);
    return 0;
}
