# ipc_env.sh -- sourced by the inter-tool script tests with $drive set: a
# temporary directory $dir, and the environment of a name server of their
# own in it on a free loopback port, vnsd found beside ipcdrive.  The
# time-outs are generous: on a busy machine a name server started on demand
# may take seconds to answer, and no script waits for a time-out on purpose.
dir=$(mktemp -d)
# A free port outside the range of outgoing connections.
port=$("$(dirname "${BASH_SOURCE[0]}")"/../../support/free-port)
export VNSD_DFMLIO=$port VNSD_HOSTNAME=127.0.0.1 VNSD_IDLE_SECS=30 VIPC_TIMEOUT=20
export VNSD_PIDFILE=$dir/vnsd.pid VNSD_LOG=$dir/vnsd.log QX_LOGDIR=$dir
export PATH=$(dirname "$drive"):/usr/bin:/bin
