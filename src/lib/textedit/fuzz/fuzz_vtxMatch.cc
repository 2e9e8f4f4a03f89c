// fuzz_vtxMatch.cc -- libFuzzer target for the editor's wildcard matcher:
// on short inputs it must give the answer of a plain backtracking matcher
// at every text position.  The first input byte splits pattern and text.

#include "vtxLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One element of a pattern, kept as plainly as the rules say it.
struct Elem {
    bool any;
    char ch;
    int rep;     // 0 once, '*' zero or more, '+' one or more
};

std::vector<Elem> split(const std::string& p) {
    std::vector<Elem> out;
    for (size_t i = 0; i < p.size(); i++) {
        if ((p[i] == '*' || p[i] == '+') && (out.empty() || out.back().rep != 0)) {
            out.push_back({true, 0, p[i]});
            continue;
        }
        Elem el{p[i] == '?', p[i], 0};
        if (p[i] == '\\' && i + 1 < p.size()) el.ch = p[++i];
        if (i + 1 < p.size() && (p[i + 1] == '*' || p[i + 1] == '+')) el.rep = p[++i];
        out.push_back(el);
    }
    return out;
}

// A plain backtracking matcher whose answers for each element and text
// position are remembered, so that it stays polynomial on patterns of many
// repeated elements.
struct Matcher {
    const std::vector<Elem>& el;
    const std::string& s;
    std::vector<long> memo;      // per (k, t): -2 not known yet

    Matcher(const std::vector<Elem>& elems, const std::string& text)
        : el(elems), s(text), memo((elems.size() + 1) * (text.size() + 1), -2) {}

    // Characters consumed by elements k.. from position t, or -1.
    long match(size_t k, size_t t) {
        long& known = memo[k * (s.size() + 1) + t];
        if (known == -2) known = search(k, t);
        return known;
    }

    long search(size_t k, size_t t) {
        if (k == el.size()) return 0;
        const Elem& e = el[k];
        if (t == s.size() && e.any) return match(k + 1, t);
        if (e.rep == 0) {
            if (t == s.size() || !(e.any || s[t] == e.ch)) return -1;
            long rest = match(k + 1, t + 1);
            return rest < 0 ? -1 : 1 + rest;
        }
        size_t most = 0;
        while (t + most < s.size() && (e.any || s[t + most] == e.ch)) most++;
        long least = e.rep == '+' ? 1 : 0;
        for (long n = static_cast<long>(most); n >= least; n--) {
            long rest = match(k + 1, t + static_cast<size_t>(n));
            if (rest >= 0) return n + rest;
        }
        return -1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t cut = std::min<size_t>(data[0] % 16, size - 1);
    std::string pattern(reinterpret_cast<const char*>(data) + 1, cut);
    std::string text(reinterpret_cast<const char*>(data) + 1 + cut, size - 1 - cut);
    if (text.size() > 24) text.resize(24);
    pattern = pattern.substr(0, pattern.find('\0'));
    text = text.substr(0, text.find('\0'));
    std::vector<Elem> el = split(pattern);
    Matcher reference(el, text);
    for (size_t at = 0; at <= text.size(); at++) {
        long want = reference.match(0, at);
        if (want <= 0) want = 0;
        if (vtx_PatternMatch(pattern.c_str(), text.c_str(), text.size(), at) != want) abort();
    }
    return 0;
}
