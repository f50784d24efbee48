#!/usr/bin/env bash
# udvctl end to end on a drive made with vdrive: passwords come from standard input and
# never show up in what the tool prints.
set -euo pipefail
vdrive="$1"
udvctl="$2"
export UDV_EMULATOR_DIR=$(mktemp -d) UDV_EMULATOR_CLOCK=virtual UDV_PLATFORM=emulated
trap 'rm -rf "$UDV_EMULATOR_DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# No drive at all: said plainly, with an exit code of its own, on the emulated host and on
# this machine's real system (which has no secure drive).
for backend in emulated linux; do
  rc=0; out=$(UDV_PLATFORM=$backend "$udvctl" list 2>&1) || rc=$?
  [ "$rc" = 3 ] && [ "$out" = "No secure drive is attached." ] || fail "$backend list without a drive: $rc $out"
done
rc=0; out=$("$udvctl" list --json) || rc=$?
[ "$rc" = 3 ] && echo "$out" | grep -q '"devices": \[\]' || fail "json list without a drive: $rc $out"

"$vdrive" create --type 7 --size-mib 64 --unit-sectors 2048 --serial SNCTL --hash-cost min >/dev/null
out=$("$udvctl" list 2>&1)
echo "$out" | grep -q 'secure D:, public E:' || fail "list: $out"
echo "$out" | grep -q 'password not set' || fail "list: $out"

out=$(printf 'Pa55-word\nPa55-word\n' | "$udvctl" set-password E --hint 'the usual' 2>&1) || fail "set: $out"
out=$(printf 'Pa55-word\nother\n' | "$udvctl" change-password E 2>&1) && fail "mismatched repeat accepted"
[ "$("$udvctl" hint E)" = "the usual" ] || fail "hint"
printf 'Pa55-word\n' | "$udvctl" logout E >/dev/null || fail "logout"
out=$(printf 'Wr0ng\n' | "$udvctl" login E 2>&1) && fail "wrong password accepted"
echo "$out" | grep -q 'Wrong password (56)' || fail "login: $out"
"$udvctl" info E | grep -q 'password set, logged out, wrong passwords 1 of 6' || fail "info after a wrong password"
all=$(printf 'Pa55-word\n' | "$udvctl" login E 2>&1; "$udvctl" info E 2>&1)
echo "$all" | grep -q 'password set, logged in, wrong passwords 0 of 6' || fail "info: $all"
out=$("$udvctl" resize E --public-mib 16 --yes 2>&1) && fail "resize with a password set"
echo "$out" | grep -q 'Password was existed (49)' || fail "resize: $out"
printf 'Pa55-word\n' | "$udvctl" disable-password E >/dev/null || fail "disable"
"$udvctl" resize E --public-mib 16 --yes >/dev/null || fail "resize"
"$udvctl" list | grep -q 'public 16 MiB' || fail "size after resize"
if echo "$out$all" | grep -q 'Pa55-word\|Wr0ng'; then fail "a password was printed"; fi
echo ok
