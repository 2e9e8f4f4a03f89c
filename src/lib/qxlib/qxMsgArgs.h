// qxMsgArgs.h -- the kinds of the arguments of a message, known at the
// call site, so that a message text read from a file is formatted only
// with arguments that suit its conversions.

#pragma once

#include <cstddef>
#include <type_traits>

// The kind of each argument as passed through "...".
enum {
    qxMsgArgInt = 1,        // int and everything promoted to it
    qxMsgArgLong = 3,       // long-sized integers
    qxMsgArgDouble = 4,
    qxMsgArgString = 7,     // char pointers
    qxMsgArgPointer = 8,    // other pointers
    qxMsgArgNull = 9        // nullptr: a null string or pointer
};

// The kinds of a call's arguments.
typedef struct qxMsgArgs {
    int count;
    const unsigned char* kinds;     // kinds[0 .. count-1]
} qxMsgArgs;

// Whether arguments of these kinds suit a text's kinds[1..count] (the
// message compiler's argument codes).
int qxMsgArgsFit(const unsigned char* textKinds, int count, const qxMsgArgs* args);

template <class T>
constexpr unsigned char qxMsg_KindOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return qxMsgArgNull;
    } else if constexpr (std::is_pointer_v<U>) {
        return std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char> ? qxMsgArgString
                                                                                : qxMsgArgPointer;
    } else if constexpr (std::is_floating_point_v<U>) {
        return qxMsgArgDouble;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return sizeof(U) <= sizeof(int) ? qxMsgArgInt : qxMsgArgLong;
    } else {
        static_assert(sizeof(U) == 0, "a message argument must be a number or a pointer");
        return 0;
    }
}

// An argument as it must travel through "...": promoted to int, long or
// double, pointers unchanged, nullptr as a null pointer.
template <class T>
inline auto qxMsg_Pass(T value) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return static_cast<const void*>(nullptr);
    } else if constexpr (std::is_pointer_v<T>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_enum_v<T>) {
        return qxMsg_Pass(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (sizeof(T) <= sizeof(int)) {
        return static_cast<std::conditional_t<std::is_signed_v<T>, int, unsigned>>(value);
    } else {
        return static_cast<std::conditional_t<std::is_signed_v<T>, long, unsigned long>>(value);
    }
}

template <class... A>
struct qxMsg_Kinds {
    static constexpr unsigned char kinds[sizeof...(A) + 1] = {qxMsg_KindOf<A>()..., 0};
    static constexpr qxMsgArgs args = {int(sizeof...(A)), kinds};
};

// The kinds of a call with arguments of types A...: a static record.
template <class... A>
inline const qxMsgArgs* qxMsgArgsOf() {
    return &qxMsg_Kinds<std::decay_t<A>...>::args;
}
