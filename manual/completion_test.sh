#!/usr/bin/env bash
# The bash completion of kvl with file names that are patterns, hold spaces or a newline, and
# under the shell options that change how words expand (nullglob, failglob, IFS): each row
# sources the completion in a fresh bash with its options, sets COMP_WORDS and COMP_CWORD as
# bash does for the words typed (the cursor on the last), calls _kvl and compares COMPREPLY.
#   completion_test.sh COMPLETION-FILE
set -euo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The folder every row completes in, and the rows' outputs beside it.
mkdir "$work/files"
cd "$work/files"
mkdir 'd[1]' 'my dir'
touch a.kvt b.kvt '[ab].kvt' 'shot[1].kvt' $'new\nline.kvt' 'new one.kvt' line.kvt new.png \
  'sp ace.kvl' 'star*.kvt' starry.kvt 'd[1]/c.kvt' "it's.kvt" 'my dir/e.kvl'

failures=0
# row SETUP EXPECTED WORD...: with the shell commands SETUP run first, completing the words
# offers exactly EXPECTED (names separated by '|', in any order; empty: nothing), with status 0
# and nothing on standard error. EXPECTED beginning with '+' lists names that must be among
# those offered.
row() {
  local setup=$1 expected=$2
  shift 2
  local typed="$*" script offered err status
  local -a got want
  script="source $(printf %q "$completion") || exit 9
$setup
COMP_WORDS=($(printf '%q ' "$@"))
COMP_CWORD=$(($# - 1))
_kvl || exit 8
printf '%s\\0' \"\${COMPREPLY[@]}\""
  set +e
  bash --norc --noprofile -c "$script" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  offered=$(tr '\0' '\n' <"$work/out" | LC_ALL=C sort)
  err=$(<"$work/err")
  if [ "$status" -ne 0 ] || [ -n "$err" ]; then
    echo "FAIL [$setup] $typed: status $status, stderr: $err"
    failures=$((failures + 1))
    return
  fi
  mapfile -t got <<<"$offered"
  [ "${got[*]}" = "" ] && got=()
  if [[ $expected == +* ]]; then
    IFS='|' read -r -a want <<<"${expected#+}"
    local name
    for name in "${want[@]}"; do
      if ! printf '%s\n' "${got[@]}" | grep -q -x -F -- "$name"; then
        echo "FAIL [$setup] $typed: $name not offered; offered: ${got[*]}"
        failures=$((failures + 1))
      fi
    done
    return
  fi
  IFS='|' read -r -a want <<<"$expected"
  local sorted
  sorted=$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)
  [ "${#want[@]}" -eq 0 ] && sorted=""
  if [ "$offered" != "$sorted" ]; then
    echo "FAIL [$setup] $typed: offered"
    printf '    <%s>\n' "${got[@]}"
    echo "  expected"
    printf '    <%s>\n' "${want[@]}"
    failures=$((failures + 1))
  fi
}

# A word that is a pattern is a prefix of names, never a pattern.
row '' '[ab].kvt' kvl info '['
row '' 'd[1]' kvl info 'd['
row '' 'd[1]/c.kvt' kvl info 'd[1]/'
row '' 'star*.kvt|starry.kvt' kvl info star
row '' 'a.kvt' kvl info 'a'
# A name holding a newline is not offered, nor are its pieces (line.kvt does not begin with
# "new"); a name with a space is offered whole.
row '' 'new one.kvt' kvl info new
row '' 'line.kvt' kvl info li
row '' 'sp ace.kvl' kvl info sp
row '' 'new.png' kvl render a.kvt -o ne
# A word typed with quotes or backslashes is matched as the shell will read it.
row '' 'my dir' kvl info 'my\ d'
row '' 'my dir' kvl info '"my d'
row '' 'my dir/e.kvl' kvl info "'my dir'/"
row '' "it's.kvt" kvl info "it\\'"
row '' "it's.kvt" kvl info '"it'"'"
row '' 'd[1]' kvl info "'d["
row '' 'star*.kvt' kvl info 'star\*'
# The shell's options and IFS change nothing.
row 'shopt -s nullglob' 'shot[1].kvt' kvl info shot
row 'shopt -s failglob' 'shot[1].kvt|sp ace.kvl|star*.kvt|starry.kvt' kvl info s
row 'shopt -s failglob nullglob' 'star*.kvt|starry.kvt' kvl pack out.kvl st
row 'shopt -s failglob' '[ab].kvt' kvl info '['
row 'shopt -s failglob' '+-o|-j|--force' kvl render a.kvt -
row 'IFS=.' 'a.kvt' kvl info a
row 'IFS=.' 'render' kvl ren
row 'set -f' 'star*.kvt|starry.kvt' kvl info star
# Short options after an argument, as long ones.
row '' '+-o|-j|--sheet' kvl render a.kvt -
row '' '+-o' kvl build s.json -
row '' '--timeout' kvl render a.kvt --ti

if [ "$failures" -ne 0 ]; then
  echo "$failures completion cases failed"
  exit 1
fi
echo "completion: every case behaved"
