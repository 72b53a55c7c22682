#!/usr/bin/env bash
# Checks the scheduled verification units of a package unpacked at ROOT: systemd-analyze finds no
# fault in them, the timer is what enabling starts, and the service's command line, run as the
# user manager runs it (its specifiers and environment expanded, no shell, its state folder made,
# HOME and the XDG folders temporary), verifies a catalogue: a corrupted file fails the unit and
# is in the report, a catalogue whose files are all good succeeds.
# Usage: verifyunits.sh ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
units=$root/usr/lib/systemd/user
service=$units/sumvane-verify@.service
timer=$units/sumvane-verify@.timer
program=/usr/bin/sumvane-cli

if ! command -v systemd-escape >/dev/null; then
  echo "systemd not installed: the scheduled verification units not checked"
  exit 0
fi

# A key's values in a section of a unit file, one a line.
values() {
  awk -v section="[$2]" -v key="$3" '
    /^\[/ { inside = ($0 == section); next }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$1"
}
[ "$(values "$timer" Install WantedBy)" = timers.target ] || fail "enabling the timer does not start it with the others"
[ -n "$(values "$timer" Timer OnCalendar)" ] || fail "the timer has no calendar"
[ -z "$(values "$service" Install WantedBy)" ] || fail "the service starts by itself, not by its timer"

# The directory of a catalogue with a space, a semicolon, a dollar and a dash, which escaping and
# its undoing must give back whole.
files=$work/files
catalogue="$work/my disks; \$(id)-2024/photos.dat"
mkdir -p "$files" "$(dirname "$catalogue")"
printf 'the first file\n' >"$files/first.txt"
printf 'the second file\n' >"$files/second.txt"
"$root$program" add "$catalogue" "$files" >/dev/null 2>&1 || fail "sumvane-cli add"
instance=$(systemd-escape --path "$catalogue")
[ "$(systemd-escape --unescape --path "$instance")" = "$catalogue" ] || fail "systemd-escape does not give the path back"

if command -v systemd-analyze >/dev/null; then
  # As the instance, naming the program of ROOT: systemd-analyze wants the program there. Any
  # output is a fault (it warns of unknown keys and still succeeds).
  mkdir "$work/units" "$work/runtime"
  sed "s|^ExecStart=$program |ExecStart=$root$program |" "$service" >"$work/units/sumvane-verify@$instance.service"
  cp "$timer" "$work/units/sumvane-verify@$instance.timer"
  analysis=$(cd "$work/units" && HOME=$work XDG_RUNTIME_DIR=$work/runtime \
    systemd-analyze --user verify --man=no "./sumvane-verify@$instance.timer" "./sumvane-verify@$instance.service" 2>&1) &&
    [ -z "$analysis" ] || fail "systemd-analyze verify: $analysis"
else
  echo "systemd-analyze not installed: the units not verified"
fi

# The service's command line as the user manager expands it: each word split at blanks (no
# quotes: none are needed), then its specifiers and ${VARIABLE}s, each word staying one argument.
home=$work/home state=$work/home/.local/state
mkdir -p "$home"
declare -A environment=()
while IFS= read -r assignment; do environment[${assignment%%=*}]=${assignment#*=}; done < <(values "$service" Service Environment)
while IFS= read -r folder; do mkdir -p "$state/$folder"; done < <(values "$service" Service StateDirectory)
command_line=$(values "$service" Service ExecStart)
[[ $command_line != *[\"\'\\]* ]] || fail "quotes or escapes in ExecStart, which this test does not expand: $command_line"
read -ra words <<<"$command_line"
[ "${words[0]}" = "$program" ] || fail "the service runs ${words[0]}, not $program"
arguments=("$root$program")
for word in "${words[@]:1}"; do
  if [[ $word =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
    name=${BASH_REMATCH[1]}
    [ -n "${environment[$name]+set}" ] || fail "ExecStart uses \${$name}, which the service does not set"
    arguments+=("${environment[$name]}")
    continue
  fi
  expanded=
  while [[ $word == *%* ]]; do
    expanded+=${word%%\%*}
    word=${word#*%}
    case ${word:0:1} in
      f) expanded+=$catalogue ;;
      i) expanded+=$instance ;;
      S) expanded+=$state ;;
      *) fail "ExecStart uses the specifier %${word:0:1}, which this test does not expand" ;;
    esac
    word=${word:1}
  done
  arguments+=("$expanded$word")
done
read -ra succeeding <<<"0 $(values "$service" Service SuccessExitStatus | tr '\n' ' ')"
report=$state/sumvane/verify-$instance.csv

run_service() {
  (cd / && env -i HOME="$home" XDG_STATE_HOME="$state" XDG_CONFIG_HOME="$home/.config" PATH=/usr/bin:/bin \
    "${arguments[@]}" >"$work/out.txt" 2>&1)
}
# A row of the report: the outcome, then the catalogue place (the catalogue's folder path and name).
report_has() { grep -q "^$1,.*$2" "$report"; }

# Corrupted: the same size and modification time, another content.
touch -r "$files/second.txt" "$work/date"
printf 'the second fil!\n' >"$files/second.txt"
touch -r "$work/date" "$files/second.txt"
status=0
run_service || status=$?
[ -f "$report" ] || fail "no report at $report; the run said: $(cat "$work/out.txt")"
report_has corrupted second.txt || fail "the report lacks the corrupted file: $(cat "$report")"
report_has ok first.txt || fail "the report lacks the good file: $(cat "$report")"
for success in "${succeeding[@]}"; do
  [ "$status" != "$success" ] || fail "a run that found a corrupted file ends with $status, which the unit takes for success"
done
grep -q "corrupted" "$work/out.txt" || fail "the run's output, which the journal keeps, does not name the corrupted file: $(cat "$work/out.txt")"

# All good again: the unit succeeds, and the report is the new run's.
printf 'the second file\n' >"$files/second.txt"
touch -r "$work/date" "$files/second.txt"
status=0
run_service || status=$?
[ "$status" = 0 ] || fail "a run over good files ends with $status: $(cat "$work/out.txt")"
report_has ok second.txt || fail "the report of the good run: $(cat "$report")"
! report_has corrupted . || fail "the report of the good run still has a corrupted file: $(cat "$report")"
echo "scheduled verification units checked"
