# Stages of a long command, sourced by it: each stage runs to its first failing command, a failed
# stage does not keep the later ones from running, and the end tells which ones failed.
#
#   run_stage NAME COMMAND [ARGUMENTS...]   runs the command as one stage
#   finish_stages                            prints which stages failed; fails if any did

failed_stages=()

run_stage() {
  local name=$1 status errexit=$-
  shift
  # -e is ignored inside anything whose status is tested (if, ||, &&), so the stage's subshell
  # runs as a statement of its own, with -e of its own, and its status is read afterwards.
  set +e
  (set -e; "$@")
  status=$?
  [[ $errexit == *e* ]] && set -e
  if [ "$status" -ne 0 ]; then
    echo "Stage failed: $name (status $status)" >&2
    failed_stages+=("$name")
  fi
  return 0
}

finish_stages() {
  if [ "${#failed_stages[@]}" -eq 0 ]; then
    echo "Every stage passed."
    return 0
  fi
  local joined
  joined=$(printf ', %s' "${failed_stages[@]}")
  echo "Stages failed: ${joined:2}" >&2
  return 1
}
