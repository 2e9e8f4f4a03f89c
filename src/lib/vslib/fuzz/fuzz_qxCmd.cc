// fuzz_qxCmd.cc -- flag parsing on arbitrary argument vectors: counts stay
// in range, no word is lost or doubled, and nothing is written past the
// vector's free slot.
//
// Input: words separated by newlines (at most 64); the first word is the
// program.

#include "qxCmd.h"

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

const char* const kValueFlags[] = {"display", "geometry", "name", "x"};
const char* const kSwitchFlags[] = {"verbose", "nostate", "n", "X"};

// The words of the input, and a vector over them with its free slot.
struct Vec {
    std::vector<std::string> words;
    std::vector<char*> argv;
    int argc;
    explicit Vec(const std::vector<std::string>& w) : words(w) {
        for (auto& s : words) argv.push_back(s.data());
        argv.push_back(nullptr);
        argc = int(words.size());
    }
    std::vector<char*> sorted() const {
        std::vector<char*> v(argv.begin(), argv.begin() + long(words.size()));
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Answers by the word's last character.
int answer(const char* word, const char*, qxWord) {
    return word[0] == '\0' ? 0 : (unsigned char)word[strlen(word) - 1] % 5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    size_t start = 0;
    while (words.size() < 64 && start <= input.size()) {
        size_t nl = input.find('\n', start);
        if (nl == std::string::npos) nl = input.size();
        words.push_back(std::string(input.c_str() + start).substr(0, nl - start));
        start = nl + 1;
    }

    {   // qxCmdFlag with the first word as the flag, with and without value.
        for (int takes : {0, 1}) {
            Vec v(words);
            std::string flag = words[0];
            char* got = qxCmdFlag(&v.argc, v.argv.data(), flag.c_str(), takes);
            int n = int(words.size());
            if (got == nullptr) {
                check(v.argc == n);
            } else {
                check(v.argc == n - 1 - takes);
                check(v.argv[size_t(v.argc)] == nullptr);
            }
        }
    }
    {   // qxCmdParse: the taken words move behind the others.
        Vec v(words);
        auto before = v.sorted();
        char* values[4] = {};
        int switches[4] = {};
        int taken = qxCmdParse(&v.argc, v.argv.data(), kValueFlags, 4, values, kSwitchFlags, 4, switches);
        check(taken >= 0 && v.argc == int(words.size()) - taken && (v.argc >= 1 || words.size() == 0));
        check(v.sorted() == before);
        check(v.argv[words.size()] == nullptr);
    }
    {   // qxCmdParse1 with answers from the words themselves.
        Vec v(words);
        auto before = v.sorted();
        int taken = qxCmdParse1(&v.argc, v.argv.data(), answer, 0);
        check(taken >= 0 && v.argc == int(words.size()) - taken);
        check(v.sorted() == before);
        check(v.argv[words.size()] == nullptr);
    }
    return 0;
}
