#!/usr/bin/env bash
# run_where_test.sh KSRUN [OPTION...] -- run-time errors say where: each
# script of the table below fails, and ksrun's report on standard error
# names the file and line of the form that failed before the message text,
# as a syntax error does.  The options (for example +kestrel.flat_eval) go
# to every run.
#
# The scripts are written here, in a folder of their own that is also the
# current directory, so the reports name them by their plain file names.
set -u
ksrun=$1
shift
options=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QX_LOGDIR=$dir
cd "$dir" || exit 1
failed=0

# The helper files that the scripts of the table load.
cat > lib.ks <<'EOF'
// Procedures for the scripts that load this file.
function add_missing(a) {
    b := a + 1;
    return b + missing_in_lib;
}
EOF
cat > loaded_bad.ks <<'EOF'
ok := 1;
nothing_here + 1;
EOF

# run_script NAME SCRIPT-TEXT: writes NAME.ks and runs it, its output in
# the files out and err.
run_script() {
    printf '%s' "$2" > "$1.ks"
    "$ksrun" -nostate "${options[@]}" "$1.ks" > out 2> err
}

# expect NAME EXPECTED-LINE SCRIPT-TEXT: writes NAME.ks, runs it; the run
# must end with status 1 and standard error must be exactly EXPECTED-LINE.
expect() {
    local name=$1 want=$2
    run_script "$name" "$3"
    local status=$?
    if [ "$status" -ne 1 ] || [ "$(cat err)" != "$want" ]; then
        echo "$name: status $status, standard error:"
        cat err
        echo "wanted:"
        echo "$want"
        failed=1
    fi
}

# expect_output NAME EXPECTED SCRIPT-TEXT: writes NAME.ks, runs it; its
# standard output must be exactly EXPECTED.
expect_output() {
    local name=$1 want=$2
    run_script "$name" "$3"
    if [ "$(cat out)" != "$want" ]; then
        echo "$name: output:"
        cat out err
        echo "wanted:"
        echo "$want"
        failed=1
    fi
}

# An undefined name as an operand, and as a statement of a procedure body.
expect undefined 'kestrel: Error 4307: undefined.ks, line 2: undefined_thing is not defined.' \
'x := 1;
y := x + undefined_thing;
'
expect in_body 'kestrel: Error 4307: in_body.ks, line 3: nosuch is not defined.' \
'function g() {
    a := 1;
    b := nosuch;
    return b;
}
g();
'
# A statement of a loop body inside a procedure (the loop taken with its
# statements resolved), failing in a later round.
expect in_loop 'kestrel: Error 4307: in_loop.ks, line 9: nosuch is not defined.' \
'function f() {
    s := 0;
    k := 1;
    i := 0;
    while (i < 5) {
        i += 1;
        s = s + k;
        if (i == 2)
            k = nosuch;
    }
}
f();
'
# A native failing on values that were made earlier, elsewhere, or that
# are literals of another line: the place is the form that failed, never
# one the value carries.  In the bodies, conditions and steps of loops of
# a procedure (taken with their statements resolved) and at top level.
overload='No overload of + applies to'
expect loop_native "kestrel: Error 4501: loop_native.ks, line 5: $overload 3 and \"x\"." \
'function f() {
    s := 0;
    k := 1;
    for (i := 0; i < 5; i += 1) {
        s = s + k;
        if (i == 2)
            k = "x";
    }
}
f();
'
expect two_loops "kestrel: Error 4501: two_loops.ks, line 9: $overload 3 and \"x\"." \
'function f() {
    s := 0;
    k := 1;
    for (i := 0; i < 3; i += 1) {
        s = s + k;
    }
    k = "x";
    for (i := 0; i < 5; i += 1) {
        s = s + k;
    }
}
f();
'
expect literal_operand "kestrel: Error 4501: literal_operand.ks, line 5: $overload 7 and \"x\"." \
'function f() {
    s := 7;
    k := "x";

    t := s + k;
}
f();
'
expect while_body "kestrel: Error 4501: while_body.ks, line 5: $overload 2 and \"x\"." \
'function f() {
    k := 1;
    i := 0;
    while (i < 5) {
        i = i + k;
        if (i == 2)
            k = "x";
    }
}
f();
'
expect while_condition "kestrel: Error 4501: while_condition.ks, line 4: $overload 2 and \"x\"." \
'function f() {
    k := 1;
    i := 0;
    while (i + k < 5) {
        i += 1;
        if (i == 2)
            k = "x";
    }
}
f();
'
expect for_condition "kestrel: Error 4501: for_condition.ks, line 4: $overload 3 and \"x\"." \
'function f() {
    k := 1;
    for (i := 0;
         i + k < 5;
         i += 1) {
        if (i == 2)
            k = "x";
    }
}
f();
'
expect for_step "kestrel: Error 4501: for_step.ks, line 5: $overload 2 and \"x\"." \
'function f() {
    k := 1;
    for (i := 0;
         i < 5;
         i += k) {
        if (i == 2)
            k = "x";
    }
}
f();
'
expect list_index 'kestrel: Error 4701: list_index.ks, line 5: The list `(1 2 3) has no element 3.' \
'v := list(1, 2, 3);
s := 0;

for (i := 0; i < 5; i += 1)
    s = s + v[i];
'
# A procedure called with too many arguments: the call failed, not the
# procedure's definition.
expect arg_count 'kestrel: Error 4201: arg_count.ks, line 5: 1 arguments expected by func(a), 2 given.' \
'function g(a) {
    return a;
}
x := 1;
y := g(x, 2);
'
# A value of the wrong type made at run time (it has no place of its own).
expect wrong_type 'kestrel: Error 4501: wrong_type.ks, line 2: No overload of + applies to 2 and "three".' \
'x := list(1, 2);
n := length(x) + "three";
'
# A native function failing on its argument.
expect native 'kestrel: Error 4311: native.ks, line 3: custom failure 7' \
'x := 1;
print(x);
error("custom failure", 7);
'
# An error inside a procedure of another file, called from this one: the
# place is the failing form in that file.
expect other_file 'kestrel: Error 4307: lib.ks, line 4: missing_in_lib is not defined.' \
'load("lib.ks");
z := 1 + 1;
add_missing(z);
'
# An error in a file that the script loads.
expect in_loaded 'kestrel: Error 4307: loaded_bad.ks, line 2: nothing_here is not defined.' \
'load("lib.ks");
load("loaded_bad.ks");
'
# A failure in the handler of a caught one is reported at its own place,
# with the caught failure behind it at its place (ksrun prints the chain,
# then the rest of it).
expect rethrown 'kestrel: Error 4307: rethrown.ks, line 3: again is not defined.
+kestrel: Error 4307: rethrown.ks, line 2: nothing_at_all is not defined.
kestrel: Error 4307: rethrown.ks, line 2: nothing_at_all is not defined.' \
'catch (qxEx.FAILURE)
    nothing_at_all + 1;
exception again + 1;
'
# A syntax error keeps its own place.
expect syntax 'kestrel: Error 5106: syntax.ks, line 2: Syntax error: syntax error - `;'"'" \
'x := 1;
y := (2;
'

# The message text is untouched: the error object of a caught failure
# carries the place apart from its text.
expect_output caught '`("undefined_thing is not defined." "caught.ks, line 2")' \
'catch (qxEx.FAILURE) {
    x := undefined_thing + 1;
} exception {
    e := qxErr.CurrentError();
    print(list(qxErr.Text(e), qxErr.Location(e)));
}
'

# A Status or a Note that a script throws is a message for the user (a
# status line shows it) and keeps no place; an Error thrown the same way
# gets one.
expect_output messages '`(nil nil "messages.ks, line 3")' \
'function place(severity) {
    catch (qxEx.FAILURE)
        qxEx.Throw2 (qxEx.FAILURE, "probe", severity, "text");
    exception
        return qxErr.Location (qxErr.CurrentError ());
}
print (list (place (`Status), place (`Note), place (`Error)));
'

exit $failed
