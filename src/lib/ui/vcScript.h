// vcScript.h -- the script-callable form of a typed native routine, for
// the callback tables of the framework's modules.
//
// A module writes its script functions as plain typed routines and lists
// them with their typespecs:
//
//     static const char* facName(vcFacility* fac) { return qxStrCpy(fac->name); }
//     static const vscmCallbackRec rows[] = {
//         {vcScriptFn<facName>, "Name", qxStringVT, 1, {vcFacilityVT}},
//     };
//
// The wrapper reads each argument word as the routine's parameter type
// (integers and enumerations by value, pointers and cells by address) and
// leaves the routine's result, if any, in qxTypeReturnDataV.  The row's
// typespecs must describe the same words: the interpreter converts every
// argument to them before the call.

#pragma once

#include "vscmCallback.h"

#include "qxType.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// One argument word as type T.
template <class T>
inline T vcScript_Arg(qxWord word) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(word);
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                      "a script argument is a pointer, an integer or an enumeration");
        return static_cast<T>(word);
    }
}

// A result as a word.
template <class T>
inline qxWord vcScript_Word(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<qxWord>(value);
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                      "a script result is a pointer, an integer or an enumeration");
        return static_cast<qxWord>(value);
    }
}

template <class Fn>
struct vcScript_Sig;
template <class R, class... A>
struct vcScript_Sig<R (*)(A...)> {
    typedef R result;
    static constexpr size_t count = sizeof...(A);

    template <auto Fn, size_t... I>
    static void call(qxWord* args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            Fn(vcScript_Arg<A>(args[I])...);
        } else {
            qxTypeReturnDataV = vcScript_Word<R>(Fn(vcScript_Arg<A>(args[I])...));
        }
    }
};

/*
 * vcScriptFn<routine> --
 *     The vscmCallbackProc of a typed routine.
 */
template <auto Fn>
void vcScriptFn(qxWord* args) {
    using Sig = vcScript_Sig<decltype(Fn)>;
    static_assert(Sig::count <= VSCM_CALLBACK_MAX_ARGS, "too many script arguments");
    Sig::template call<Fn>(args, std::make_index_sequence<Sig::count>());
}
