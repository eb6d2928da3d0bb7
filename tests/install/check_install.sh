#!/bin/sh
# cmake --install into a fresh prefix: the sync's user units and cron line name the programs
# under that prefix, which are there; no step of the unit can fail unseen; the manual pages
# are installed.
#   check_install.sh CMAKE BUILD_DIR BINDIR MANDIR DOCDIR
set -eu
cmake=$1 build=$2 bindir=$3 mandir=$4 docdir=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/$bindir
service=$prefix/lib/systemd/user/zk-sync.service
cron=$prefix/$docdir/zk-sync.cron
for file in "$service" "$prefix/lib/systemd/user/zk-sync.timer" "$cron" \
    "$prefix/$mandir/man1/zkmanag.1" "$prefix/$mandir/man1/zkmadd.1" \
    "$prefix/$mandir/man1/zkfakemodem.1"; do
    [ -f "$file" ] || fail "$file is not installed"
done
for program in zkmanag zkmadd; do
    [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
    grep -q "\"$bin\"" "$service" || fail "the unit does not name $bin"
    grep -q "$bin/$program --sync-vdir" "$cron" || fail "the cron line does not name $bin/$program"
done
! grep -n '@' "$service" "$cron" || fail "a place of the template is left unfilled"
! grep -n '^ExecStart=-' "$service" || fail "a step's failure is ignored"

# The syncs' step as systemd runs it (lines joined, $$ as $, %h the home), with stand-ins
# that note their calls: a sync that fails leaves the other and the send to run, and fails
# the step.
stubs=$prefix/stubs
mkdir "$stubs"
for stub in zkmanag:1 zkmadd:0 vdirsyncer:0; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit %s\n' "${stub%:*}" "$prefix" \
        "${stub#*:}" >"$stubs/${stub%:*}"
    chmod +x "$stubs/${stub%:*}"
done
step=$(sed -e ':join' -e '/\\$/{N;s/\\\n/ /;b join' -e '}' "$service" |
    sed -n 's/^ExecStart=\/bin\/sh /sh /p' |
    sed -e 's/\$\$/$/g' -e "s|%h|/home/u|g" -e "s|\"$bin\"|\"$stubs\"|" \
        -e "s|/usr/bin/vdirsyncer|$stubs/vdirsyncer|g")
[ -n "$step" ] || fail "no step runs the syncs through sh"
status=0
eval "$step" || status=$?
[ "$status" = 1 ] || fail "the step ended with $status after a failed sync"
expected="zkmanag --sync-vdir /home/u/.local/share/vdirsyncer/calendars/zk-schedule
zkmadd --sync-vdir /home/u/.local/share/vdirsyncer/contacts/zk-addresses
vdirsyncer sync"
[ "$(cat "$prefix/calls")" = "$expected" ] || fail "the step ran: $(cat "$prefix/calls")"
echo "installed and checked in $prefix"
