#!/usr/bin/env bash
# Runs scripts/install-deps in a sandbox: PATH holds only the few programs it uses, and
# dpkg-query, apt-get, sudo and sleep are stand-ins that record their arguments and install
# nothing. The stand-in dpkg-query reports every package installed but the one named by
# $MISSING. Without root the script runs as the user nobody (when the test runs as root) or as
# the user running the test. The sandbox is a new folder in /tmp with a copy of the script, so
# that nobody can reach it wherever the sources are.
#   install_deps_test.sh SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0777 "$work"
cp "$1" "$work/install-deps"
chmod 0755 "$work/install-deps"
script=$work/install-deps

failures=0
fail() {
  echo "FAIL: $case_name: $*"
  failures=$((failures + 1))
}

# A sandbox folder of programs, with or without a stand-in sudo. The real programs are copies
# (cp follows the system's links and keeps their modes), so that nothing done in the sandbox
# reaches the system's own files; only the stand-ins written here are made executable.
make_bin() {
  local bin=$1 with_sudo=$2 tool
  mkdir -p "$bin"
  for tool in bash env id grep seq tee mktemp rm cat; do
    cp "$(command -v "$tool")" "$bin/$tool"
  done
  cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE
for last; do :; done
if [ "$last" = "$MISSING" ]; then exit 1; fi
printf 'install ok installed'
EOF
  # The first update finds apt's lock held, as when another install runs.
  cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
printf 'apt-get %s\n' "$*" >>"$RECORD"
if [ "$*" = "-o DPkg::Lock::Timeout=600 update" ] && [ ! -e "$RECORD.locked" ]; then
  : >"$RECORD.locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)"
  exit 100
fi
echo "Reading package lists... Done"
EOF
  cat >"$bin/sleep" <<'EOF'
#!/bin/bash
printf 'sleep %s\n' "$*" >>"$RECORD"
EOF
  local stand_ins=("$bin/dpkg-query" "$bin/apt-get" "$bin/sleep")
  if [ "$with_sudo" = yes ]; then
    cat >"$bin/sudo" <<'EOF'
#!/bin/bash
printf 'sudo %s\n' "$*" >>"$RECORD"
EOF
    stand_ins+=("$bin/sudo")
  elif [ "$with_sudo" = refusing ]; then
    # A sudo this user may not use, as for a user outside the sudoers.
    cat >"$bin/sudo" <<'EOF'
#!/bin/bash
printf 'sudo %s\n' "$*" >>"$RECORD"
echo "Sorry, user $(id -un) may not run sudo on this machine." >&2
exit 1
EOF
    stand_ins+=("$bin/sudo")
  fi
  chmod 0755 "${stand_ins[@]}"
}
make_bin "$work/bin" no
make_bin "$work/bin-sudo" yes
make_bin "$work/bin-refusing-sudo" refusing
for program in "$work"/bin/* "$work"/bin-sudo/* "$work"/bin-refusing-sudo/*; do
  if [ -L "$program" ] || [ ! -f "$program" ]; then
    echo "FAIL: the sandbox's $program is not a file of its own"
    exit 1
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_user=()
fi

# Runs the script as USER (root or user) with the sandbox BIN; sets status, out, err, record.
run() {
  local who=$1 bin=$2 missing=$3
  local record_file="$work/$case_name.record"
  rm -f "$record_file" "$record_file.locked"
  : >"$record_file"
  chmod 0666 "$record_file"
  local prefix=()
  [ "$who" = user ] && prefix=("${as_user[@]}")
  set +e
  "${prefix[@]}" env -i PATH="$bin" HOME="$work" TMPDIR="$work" MISSING="$missing" \
    RECORD="$record_file" "$(command -v bash)" "$script" >"$work/$case_name.out" 2>"$work/$case_name.err"
  status=$?
  set -e
  out=$(<"$work/$case_name.out")
  err=$(<"$work/$case_name.err")
  record=$(<"$record_file")
}

install_line="apt-get install -y --no-install-recommends ninja-build"

case_name=nothing_missing
run user "$work/bin" none
[ "$status" -eq 0 ] || fail "exit $status"
[ -z "$out$err$record" ] || fail "said or ran something: $out$err$record"

case_name=no_root_no_sudo
run user "$work/bin" ninja-build
[ "$status" -eq 1 ] || fail "exit $status, not 1"
grep -q -F "needs root" <<<"$err" || fail "does not say why root is needed: $err"
grep -q -x -F "  $install_line" <<<"$err" || fail "does not list the line to run as root: $err"
[ -z "$record" ] || fail "ran something: $record"

case_name=no_root_sudo_refuses
run user "$work/bin-refusing-sudo" ninja-build
[ "$status" -eq 1 ] || fail "exit $status, not 1"
grep -q -F "sudo did not let this user in" <<<"$err" || fail "does not say sudo refused: $err"
grep -q -x -F "  $install_line" <<<"$err" || fail "does not list the line to run as root: $err"
[ "$record" = "sudo -v" ] || fail "ran: $record"

case_name=no_root_with_sudo
run user "$work/bin-sudo" ninja-build
[ "$status" -eq 0 ] || fail "exit $status: $err"
grep -q -F "needs root: asking sudo" <<<"$out" || fail "does not say why it asks sudo: $out"
expected="sudo -v
sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends ninja-build"
[ "$record" = "$expected" ] || fail "ran: $record"

if [ "$(id -u)" -eq 0 ]; then
  case_name=root_waits_for_the_lock
  run root "$work/bin" ninja-build
  [ "$status" -eq 0 ] || fail "exit $status: $err"
  expected="apt-get -o DPkg::Lock::Timeout=600 update
sleep 5
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends ninja-build"
  [ "$record" = "$expected" ] || fail "ran: $record"
  # apt's own output is shown, not held back.
  grep -q -F "Could not get lock" <<<"$out" || fail "apt's output is hidden: $out"
  [ "$(grep -c -F 'Reading package lists' <<<"$out")" -eq 2 ] || fail "apt's output is hidden: $out"
  grep -q -F "waiting for another package manager" <<<"$out" || fail "does not say it waits: $out"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "install-deps: every case behaved"
