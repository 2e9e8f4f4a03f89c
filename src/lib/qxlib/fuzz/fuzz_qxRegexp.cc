// fuzz_qxRegexp.cc -- fuzz target of the regular expressions: the input up
// to its first zero byte is a pattern, the rest a subject.  A pattern that
// does not compile is fine; anything else must match without a fault and
// leave every sub-match inside the subject.

#include "qxEx.h"
#include "qxRegexp.h"
#include "qxStrBuf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static void check(bool ok) {
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(memchr(bytes, '\0', size));
    std::string pattern(bytes, nul ? size_t(nul - bytes) : size);
    std::string subject = nul ? std::string(nul + 1, size - size_t(nul + 1 - bytes)) : "";
    const char* text = subject.c_str();
    size_t len = strlen(text);

    qxRegexp* re = nullptr;
    qxExTry(qxExAll, [&] {
        re = qxRegexpCompile(pattern.c_str());
        qxRegexpMatch m;
        if (!qxRegexpExec(re, &m, text)) return;
        for (int i = 0; i < QX_REGEXP_NSUBEXP; i++) {
            check((m.startp[i] == nullptr) == (m.endp[i] == nullptr));
            if (m.startp[i] == nullptr) continue;
            check(m.startp[i] >= text && m.startp[i] <= m.endp[i] && m.endp[i] <= text + len);
            char buf[8];
            int got = qxRegexpGetMatch(&m, i, buf, sizeof buf);
            check(got == (m.startp[i] == m.endp[i] ? 0 : m.endp[i] - m.startp[i] < 8 ? 1 : -1));
            qxStrFree(qxRegexpGetMatchAlloc(&m, i));
        }
        check(m.startp[0] != nullptr);
        char out[16];
        qxRegexpReplaceN(re, &m, "<&\\1\\9\\\\\\&\\x>", out, sizeof out);
        check(strlen(out) < sizeof out);
        std::string big(2 * len + 16, '\0');
        qxRegexpReplace(re, &m, "&&", big.data());
        check(strlen(big.c_str()) == 2 * size_t(m.endp[0] - m.startp[0]));
    }, [&] {
        qxExDispose();
    });
    qxRegexpDestroy(re);
    return 0;
}
