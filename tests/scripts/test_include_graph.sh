#!/usr/bin/env bash
# The shape of the sources, followed through every quoted include (also through other headers):
# - only the main window's own files, and the program that creates it, reach the main window's
#   header: child windows and commands work through the workspace;
# - the core folders reach nothing that draws (no ui, no controls, no widgets) and not the
#   front ends;
# - the command line reaches no window.
#
#   test_include_graph.sh SOURCE_DIR
set -u
src=$1/src
cd "$src" || exit 2
failures=0

# The quoted includes of a file, as paths under src.
declare -A direct
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
  direct[$file]=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | tr '\n' ' ')
done

# Every file a file reaches through quoted includes, itself left out.
reached() {
  local -A seen=()
  local queue=(${direct[$1]}) next
  while ((${#queue[@]})); do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$next]:-} || -z ${direct[$next]+x} ]] && continue
    seen[$next]=1
    queue+=(${direct[$next]})
  done
  printf '%s\n' "${!seen[@]}"
}

# The files that include a Qt Widgets header themselves.
declare -A widgets
for file in $(grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/|Q(Widget|Dialog|MainWindow|AbstractButton|PushButton|Label|TableView|TreeView|Application|MessageBox|FileDialog|Menu|Action)\b)' "${!direct[@]}"); do
  widgets[$file]=1
done

# Whether a file reaches a Qt Widgets header, itself or through the files it reaches.
drawsWidgets() {
  local file
  for file in "$1" $2; do
    [[ -n ${widgets[$file]:-} ]] && return 0
  done
  return 1
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for file in "${!direct[@]}"; do
  area=${file%%/*}
  deps=$(reached "$file")
  case $file in
    ui/sumvaneform.h | ui/sumvaneform.cpp | ui/sumvaneform_*.cpp | app/main.cpp) ;;
    *) grep -qx 'ui/sumvaneform.h' <<<"$deps" && fail "$file reaches the main window's header" ;;
  esac
  case $area in
    catalogue | disks | copies | storage | digest | verify | search | workspace)
      grep -Eq '^(ui|controls|app|cli)/' <<<"$deps" && fail "$file (core) reaches $(grep -E '^(ui|controls|app|cli)/' <<<"$deps" | head -1)"
      drawsWidgets "$file" "$deps" && fail "$file (core) reaches a widget header" ;;
    cli)
      grep -Eq '^(ui|controls|app)/' <<<"$deps" && fail "$file (command line) reaches $(grep -E '^(ui|controls|app)/' <<<"$deps" | head -1)" ;;
  esac
done

# The check itself must see an include when there is one: the main window's own files do.
grep -qx 'ui/sumvaneform.h' <<<"$(reached ui/sumvaneform_verify.cpp)" || fail "the walk misses includes"

echo "include graph: ${#direct[@]} files, $failures failures"
((failures == 0))
