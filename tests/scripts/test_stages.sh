#!/usr/bin/env bash
# The test command's stages: scripts/test.sh runs in a copy of the scripts folder whose build,
# fuzz, cmake and ctest are stand-ins that log what ran and fail where a case says. A failed
# stage must not keep the later ones from running; the end names the failed stages, and the
# command fails if any did. A failed plain build stops everything.
#
#   test_stages.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# One case: FAIL names the stand-in steps that fail; the log of steps run, the exit status and
# the last line of the output must be as expected.
check() {
  local name=$1 fail=$2 expected_steps=$3 expected_status=$4 expected_summary=$5
  local tree=$work/$name
  mkdir -p "$tree/scripts" "$tree/build" "$tree/bin"
  cp "$source_dir/scripts/test.sh" "$source_dir/scripts/stages.sh" "$tree/scripts/"
  # A step logs its name (and what it was given) and fails when FAIL names it.
  cat > "$tree/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo build >> "$STEPS"
[[ " $FAIL " != *" build "* ]]
STUB
  cat > "$tree/scripts/fuzz.sh" <<'STUB'
#!/usr/bin/env bash
echo "fuzz:$1:${FUZZ_TIMEOUT:-}" >> "$STEPS"
[[ " $FAIL " != *" fuzz "* ]]
STUB
  cat > "$tree/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = --build ]; then step="build:$2"; else step="configure:$4"; mkdir -p "$4"; fi
echo "$step" >> "$STEPS"
[[ " $FAIL " != *" $step "* ]]
STUB
  cat > "$tree/bin/ctest" <<'STUB'
#!/usr/bin/env bash
step="ctest:$(basename "$PWD")"
echo "$step" >> "$STEPS"
[[ " $FAIL " != *" $step "* ]]
STUB
  chmod +x "$tree/scripts/"*.sh "$tree/bin/"*
  local output status steps
  output=$(cd "$work" && STEPS="$tree/steps" FAIL="$fail" PATH="$tree/bin:$PATH" "$tree/scripts/test.sh" 2>&1)
  status=$?
  steps=$(tr '\n' ' ' < "$tree/steps")
  if [ "$steps" != "$expected_steps" ] || [ "$status" != "$expected_status" ] \
    || [ "$(tail -n 1 <<< "$output")" != "$expected_summary" ]; then
    echo "FAIL $name: steps '$steps' status $status, last line '$(tail -n 1 <<< "$output")'"
    echo "  expected steps '$expected_steps' status $expected_status, last line '$expected_summary'"
    failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

all="build ctest:build configure:build-sanitize build:build-sanitize ctest:build-sanitize fuzz:60:10 "
check all_pass "" "$all" 0 "Every stage passed."
check plain_test_fails "ctest:build" "$all" 1 "Stages failed: tests"
check sanitizer_build_fails "build:build-sanitize" \
  "build ctest:build configure:build-sanitize build:build-sanitize fuzz:60:10 " 1 "Stages failed: sanitizer tests"
check every_stage_fails "ctest:build ctest:build-sanitize fuzz" "$all" 1 \
  "Stages failed: tests, sanitizer tests, fuzzing"
check plain_build_fails "build" "build " 1 ""
exit $((failures > 0))
