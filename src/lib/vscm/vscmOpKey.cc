// vscmOpKey.cc -- keys of the operator-overload table.

#include "vscmOpKey.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

/*
 * vscmOpKeyCreate --
 *     Makes a key of an operator name (copied) and two operand typespecs
 *     (retained).
 */
vscmOpKey* vscmOpKeyCreate(const char* name, qxTypespec* left, qxTypespec* right) {
    vscmOpKey* key = static_cast<vscmOpKey*>(qxMemFlAlloc(sizeof(vscmOpKey), "Overload hash entry"));
    key->name = qxStrCpy(name);
    key->left = qxTypeTSCopy(left);
    key->right = qxTypeTSCopy(right);
    return key;
}

/*
 * vscmOpKeyHash --
 *     The string hash of the name plus (left typespec address x 4, XOR the
 *     right typespec address), in 32 bits.
 */
uint32_t vscmOpKeyHash(const void* key) {
    const vscmOpKey* k = static_cast<const vscmOpKey*>(key);
    uintptr_t mix = (reinterpret_cast<uintptr_t>(k->left) * 4) ^ reinterpret_cast<uintptr_t>(k->right);
    return qxSymStHash(k->name) + static_cast<uint32_t>(mix);
}

/*
 * vscmOpKeyEqual --
 *     Equal names and the same two typespec records.
 */
int vscmOpKeyEqual(const void* stored, const void* key) {
    const vscmOpKey* a = static_cast<const vscmOpKey*>(stored);
    const vscmOpKey* b = static_cast<const vscmOpKey*>(key);
    return a->left == b->left && a->right == b->right && qxStrEqu(a->name, b->name);
}

/*
 * vscmOpKeyFree --
 *     Frees the name, drops both typespec references and frees the record.
 */
void vscmOpKeyFree(const void* key) {
    vscmOpKey* k = static_cast<vscmOpKey*>(const_cast<void*>(key));
    qxStrFree(k->name);
    qxTypeTSFree(k->left);
    qxTypeTSFree(k->right);
    qxMemFlFree(k, sizeof(vscmOpKey));
}
