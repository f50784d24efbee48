#!/usr/bin/env bash
# Installs the SDK into a scratch prefix, builds a C program against it with pkg-config only,
# and runs it on a drive made with vdrive; the installed tools start from the prefix alone.
set -euo pipefail
build_dir="$1"
source_dir="$2"
vdrive="$3"
libdir="$4"             # the library folder below the prefix (lib, lib64, lib/<triplet>)
extra_cflags="${5:-}"   # the sanitizer flags when the library was built with them
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
export PKG_CONFIG_PATH="$work/prefix/$libdir/pkgconfig"
cc -std=c11 -Wall -Werror $extra_cflags -o "$work/login_logout" "$source_dir/login_logout.c" $(pkg-config --cflags --libs udv)

export UDV_EMULATOR_DIR="$work/state" UDV_EMULATOR_CLOCK=virtual UDV_PLATFORM=emulated
echo 'Open-Sesame1' | "$vdrive" create --type 7 --size-mib 64 --unit-sectors 2048 --serial SNINSTALL \
  --hash-cost min --password-stdin >/dev/null
"$vdrive" show SNINSTALL --json | grep -q '"state": *"0xA1"' || { echo "the new drive is not locked"; exit 1; }

output=$(echo 'Open-Sesame1' | LD_LIBRARY_PATH="$work/prefix/$libdir" "$work/login_logout")
echo "$output"
echo "$output" | grep -q '^list 0 count 1$'
echo "$output" | grep -q '^login 0$'
echo "$output" | grep -q '^status 0 state 1$'
echo "$output" | grep -q '^logout 0$'
echo "$output" | tail -1 | grep -q '^status 0 state 0$'
if echo "$output" | grep -q 'Open-Sesame1'; then echo "password leaked into the output"; exit 1; fi

# The installed tools find libudv through their run path, without LD_LIBRARY_PATH.
"$work/prefix/bin/vdrive" list | grep -q SNINSTALL || { echo "the installed vdrive does not run"; exit 1; }
"$work/prefix/bin/udvctl" list | grep -q 'password set, logged out' || { echo "the installed udvctl does not run"; exit 1; }

# The udev rules that let a user without root reach the drive come with it, and name the
# drive by its vendor id.
rules="$work/prefix/lib/udev/rules.d/70-corvane-lock.rules"
grep -q 'SUBSYSTEM=="hidraw", ATTRS{idVendor}=="3c7a", TAG+="uaccess"' "$rules" || { echo "no hidraw rule in $rules"; exit 1; }
grep -q 'ATTR{idVendor}=="3c7a", TAG+="uaccess"' "$rules" || { echo "no usbfs rule in $rules"; exit 1; }

# Installed, the tools work on the system's real drives unless told otherwise: this machine
# has no secure drive, and udvctl says so.
rc=0; out=$(env -u UDV_PLATFORM "$work/prefix/bin/udvctl" list 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$out" = "No secure drive is attached." ] || { echo "installed udvctl on the real system: $rc $out"; exit 1; }
