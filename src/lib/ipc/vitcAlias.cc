// vitcAlias.cc -- tool aliases: the (tool id, name) pairs under which one
// process is known, keyed by the text form of its base context (its
// internal context).

#include "vitc.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> vitcAliasPairs;
static std::map<std::string, vitcAliasPairs>* aliasTableV;   // created on first use

// The key is the text form of the context, so any two bases that print the same share one list of
// pairs.
static std::string aliasKey(vipcCntx* base) {
    return vipcCntxToStr(base);
}

// A null name is stored as "*". The pair is appended without checking for an equal one, so adding
// the same pair twice keeps two copies. Returns -1 only for a null base or tool id.
int vitcAliasAdd(vipcCntx* base, const char* tid, const char* name) {
    if (base == nullptr || tid == nullptr) return -1;
    if (aliasTableV == nullptr) aliasTableV = new std::map<std::string, vitcAliasPairs>;
    (*aliasTableV)[aliasKey(base)].emplace_back(tid, name != nullptr ? name : "*");
    return 0;
}

// Removes only the first pair whose tool id is equal and whose name matches by vitcCntxNameEqu,
// with a null name taken as "*". A null tool id removes nothing. Returns 0 even when no pair was
// removed, and -1 when there is no list for the base.
int vitcAliasDel(vipcCntx* base, const char* tid, const char* name) {
    if (base == nullptr || aliasTableV == nullptr) return -1;
    auto at = aliasTableV->find(aliasKey(base));
    if (at == aliasTableV->end()) return -1;
    for (auto p = at->second.begin(); p != at->second.end(); ++p) {
        if (tid != nullptr && p->first == tid &&
            vitcCntxNameEqu(p->second.c_str(), name != nullptr ? name : "*")) {
            at->second.erase(p);
            break;
        }
    }
    return 0;
}

// The degree of the target, as a pattern, against the base context with
// this tool id and name put in; the base is unchanged afterwards.
static int degreeAs(vipcCntx* base, vipcCntx* target, const char* tid, const char* name) {
    // Only the pointers are swapped in, not copies of the texts, and they are restored before
    // returning.
    char* keepTid = base->tid;
    char* keepName = base->name;
    base->tid = const_cast<char*>(tid);
    base->name = const_cast<char*>(name);
    int degree = vipcCntxCmp(target, base);
    base->tid = keepTid;
    base->name = keepName;
    return degree;
}

// Starts from the base's own tool id and name, then tries each pair in list order. Only a strictly
// greater degree replaces the best so far, so a tie keeps the earlier one: with the own degree 2
// and two pairs of degree 3, the first pair wins. The tool and name returned point into the base
// or the table, and the caller frees the result with vitcAliasMatchDestroy.
vitcAliasMatch* vitcAliasCntxMatch(vipcCntx* base, vipcCntx* target) {
    vitcAliasMatch* m = static_cast<vitcAliasMatch*>(qxMemCalloc(1, sizeof(vitcAliasMatch),
                                                                 "vitcAliasMatchID"));
    m->degree = -1;
    // With a null base the result has degree -1 and null texts, from the zeroed allocation.
    if (base == nullptr) return m;
    m->degree = vipcCntxCmp(target, base);
    m->tid = base->tid;
    m->name = base->name;
    if (aliasTableV == nullptr) return m;
    auto at = aliasTableV->find(aliasKey(base));
    if (at == aliasTableV->end()) return m;
    for (auto& p : at->second) {
        int degree = degreeAs(base, target, p.first.c_str(), p.second.c_str());
        if (degree > m->degree) {
            m->degree = degree;
            m->tid = p.first.c_str();
            m->name = p.second.c_str();
        }
    }
    return m;
}

// Each getter accepts null and returns -1 or null.
int vitcAliasMatchGetDegree(vitcAliasMatch* m) { return m != nullptr ? m->degree : -1; }
const char* vitcAliasMatchGetTool(vitcAliasMatch* m) { return m != nullptr ? m->tid : nullptr; }
const char* vitcAliasMatchGetName(vitcAliasMatch* m) { return m != nullptr ? m->name : nullptr; }
void vitcAliasMatchDestroy(vitcAliasMatch* m) { qxMemFree(m); }

// Calls fn with the base context carrying each pair, then with its own
// tool id and name.
void vitcAliasTraverse(vipcCntx* base, void (*fn)(vipcCntx* c, qxWord data), qxWord data) {
    // Calls fn once per alias and then once with the base's own ids. During each call the base's
    // tool id and name point into a copy of the list, which is gone once the walk returns.
    if (base == nullptr || fn == nullptr) return;
    if (aliasTableV != nullptr) {
        auto at = aliasTableV->find(aliasKey(base));
        if (at != aliasTableV->end()) {
            vitcAliasPairs pairs = at->second;   // fn may change the table
            for (auto& p : pairs) {
                char* keepTid = base->tid;
                char* keepName = base->name;
                base->tid = const_cast<char*>(p.first.c_str());
                base->name = const_cast<char*>(p.second.c_str());
                fn(base, data);
                base->tid = keepTid;
                base->name = keepName;
            }
        }
    }
    fn(base, data);
}

// Sends one "src cntx create" per pair, directly and from vitcCntxInt, each carrying a copy of the
// base with that pair put in. A failed send sets the result to -1 but the remaining pairs are
// still sent. With no pairs it returns 0.
int vitcAliasSend(vipcCntx* base, vipcCntx* dest) {
    if (base == nullptr || aliasTableV == nullptr) return 0;
    auto at = aliasTableV->find(aliasKey(base));
    if (at == aliasTableV->end()) return 0;
    int rc = 0;
    vitcAliasPairs pairs = at->second;
    for (auto& p : pairs) {
        vipcCntx* c = vipcCntxCopy(base);
        vitcCntxSetTid(c, p.first.c_str());
        vitcCntxSetName(c, p.second.c_str());
        if (vitcSend("src cntx create", vitcCntxInt, dest, 0, DTypeCNTX, qxWord(c),
                     FlgDIRECT | FlgINC_SEQ_NUM) != 0) {
            rc = -1;
        }
        vipcCntxDestroy(c);
    }
    return rc;
}

// Drops every alias of the base.
void vitcAliasClean(vipcCntx* base) {
    if (base != nullptr && aliasTableV != nullptr) aliasTableV->erase(aliasKey(base));
}

// The next vitcAliasAdd creates a new, empty table.
void vitcAliasTableDestroy() {
    delete aliasTableV;
    aliasTableV = nullptr;
}
