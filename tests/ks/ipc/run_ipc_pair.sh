#!/usr/bin/env bash
# run_ipc_pair.sh IPCDRIVE DIR -- two script tools talking: DIR/server.ks
# runs in "ipcdrive -ks" and serves its loop until its standard input (a
# fifo held open here) is closed; once it has printed "ready",
# DIR/client.ks runs in a second "ipcdrive -ks".  Both outputs are
# compared with DIR/server.out and DIR/client.out.  A name server of their
# own on a free loopback port, ended by its pid.
set -u
drive=$1
pair=$2
source "$(dirname "$0")/ipc_env.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99
server=
cleanup() {
    exec 3>&- 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    [ -s "$dir/vnsd.pid" ] && kill "$(cat "$dir/vnsd.pid")" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/in"
"$drive" -ks -nostate +err.stdout "$pair/server.ks" < "$dir/in" > "$dir/server.out" 2> "$dir/server.err" &
server=$!
exec 3> "$dir/in"
for _ in $(seq 200); do
    grep -q '^"ready"$' "$dir/server.out" 2>/dev/null && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^"ready"$' "$dir/server.out"; then
    echo "the server did not get ready:"; cat "$dir/server.out" "$dir/server.err"
    exit 1
fi
ok=1
"$drive" -ks -nostate +err.stdout "$pair/client.ks" < /dev/null > "$dir/client.out" 2> "$dir/client.err"
status=$?
[ $status -eq 0 ] || { echo "client exit status $status:"; cat "$dir/client.err"; ok=0; }
diff -u "$pair/client.out" "$dir/client.out" || ok=0
exec 3>&-
for _ in $(seq 200); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
wait "$server"
status=$?
server=
[ $status -eq 0 ] || { echo "server exit status $status:"; cat "$dir/server.err"; ok=0; }
diff -u "$pair/server.out" "$dir/server.out" || ok=0
[ $ok -eq 1 ]
