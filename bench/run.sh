#!/usr/bin/env bash
# Times the benchmark programs against their peers on this machine and prints a Markdown table.
#
#   bench/run.sh [BUILD_DIR] [WORK_DIR] [RUNS]
#
# BUILD_DIR holds the built benchmark programs (default /work/main/build; this script builds
# nothing). WORK_DIR holds the fixtures, made once and reused (default /tmp/sumvane-bench).
# Each tool runs RUNS times (default 3), the runs of the tools of one row interleaved; the best
# time counts. A row whose tools disagree on the result is reported and fails the script.
#
# Adding a benchmark: write a function case_<name> that prepares its fixture, times the tools
# with time_best and hands each comparison to add_row; then list it in CASES.

set -euo pipefail

BUILD_DIR=${1:-/work/main/build}
WORK_DIR=${2:-/tmp/sumvane-bench}
RUNS=${3:-3}
CASES=(case_md5_page_cache case_queue_small_files case_queue_contended case_queue_stall)
CASES+=(case_storage_save case_storage_load case_window_open case_storage_export)
CASES+=(case_cli_add_small_files case_list_export case_list_import)
CASES+=(case_duplicates_search case_read_tree case_duplicates_on_disk)
CASES+=(case_search_1m case_copies_1m)
CASES+=(case_verify_big_file case_verify_slice case_verify_small_files case_verify_quick_tree case_check_folder case_verify_stall)
# SUMVANE_BENCH_CASES="case_a case_b" runs only those cases.
[[ -n ${SUMVANE_BENCH_CASES:-} ]] && read -r -a CASES <<< "$SUMVANE_BENCH_CASES"

GNU_TIME=/usr/bin/time
[[ -x $GNU_TIME ]] && $GNU_TIME -f %M true >/dev/null 2>&1 || GNU_TIME=

# The peers are installed here, not by the project's set-up: only the benchmarks need them.
bench_peers=(openssl coreutils gzip hashdeep fdupes findutils python3)
missing_peers=()
for package in "${bench_peers[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing_peers+=("$package")
done
if ((${#missing_peers[@]})); then
    echo "run.sh: installing ${missing_peers[*]}" >&2
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing_peers[@]}" >&2
fi

ROWS=()
FIGURES=()
FAILED=0

# ---- common helpers ---------------------------------------------------------------------

die() { echo "run.sh: $*" >&2; exit 1; }

program() {
    local path="$BUILD_DIR/bench/$1"
    [[ -x $path ]] || die "$path is missing: build the target $1 in $BUILD_DIR first"
    echo "$path"
}

machine_facts() {
    local cpu
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
    echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr)"
}

# A file of SIZE pseudo-random bytes at PATH, made once.
random_file() {
    local path=$1 size=$2
    if [[ ! -f $path || $(stat -c %s "$path") -ne $size ]]; then
        head -c "$size" /dev/urandom > "$path.part"
        mv "$path.part" "$path"
    fi
}

# Reads the files once so the timed runs find them in the page cache.
warm_cache() { cat "$@" > /dev/null; }

# Runs a command once; sets LAST_SECONDS, LAST_KB (peak resident memory, empty without GNU
# time) and LAST_OUTPUT (its standard output).
time_once() {
    local out mem start end
    out=$(mktemp) mem=$(mktemp)
    start=$(date +%s.%N)
    if [[ -n $GNU_TIME ]]; then
        $GNU_TIME -f %M -o "$mem" "$@" > "$out"
    else
        "$@" > "$out"
    fi
    end=$(date +%s.%N)
    LAST_SECONDS=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    LAST_KB=$(tail -n 1 "$mem")
    LAST_OUTPUT=$(cat "$out")
    # A program that times the part it measures itself (a save after an untimed load) prints
    # it as a line "seconds N", which then counts instead of the whole run.
    local reported
    reported=$(sed -n 's/^seconds \([0-9.]*\)$/\1/p' "$out")
    [[ -n $reported ]] && LAST_SECONDS=$reported
    rm -f "$out" "$mem"
}

# time_best NAME... : each NAME names an array holding a command. Runs them RUNS times in
# turn and keeps, per NAME, BEST_<NAME> (seconds), KB_<NAME> (peak memory of the best run)
# and OUT_<NAME> (standard output of the last run).
time_best() {
    local name run
    for name in "$@"; do
        printf -v "BEST_$name" '%s' ''
    done
    for ((run = 0; run < RUNS; run++)); do
        for name in "$@"; do
            local -n command=$name
            time_once "${command[@]}"
            local -n best="BEST_$name"
            if [[ -z $best ]] || awk -v a="$LAST_SECONDS" -v b="$best" 'BEGIN { exit !(a < b) }'; then
                printf -v "BEST_$name" '%s' "$LAST_SECONDS"
                printf -v "KB_$name" '%s' "$LAST_KB"
            fi
            printf -v "OUT_$name" '%s' "$LAST_OUTPUT"
            unset -n command best
        done
    done
}

# The first 32-digit lower-case hexadecimal code in a text.
md5_of_output() { grep -oE '[0-9a-f]{32}' <<< "$1" | head -n 1; }

# add_row TASK OURS_SECONDS PEER PEER_SECONDS OURS_KB OURS_RESULT PEER_RESULT
add_row() {
    local task=$1 ours=$2 peer=$3 theirs=$4 kb=$5 ours_result=$6 peer_result=$7
    local ratio memory=''
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    [[ -n $kb ]] && memory=$(awk -v k="$kb" 'BEGIN { printf "%.1f MB", k / 1024 }')
    if [[ -z $ours_result || $ours_result != "$peer_result" ]]; then
        echo "MISMATCH in \"$task\": ours gave '$ours_result', $peer gave '$peer_result'" >&2
        FAILED=1
        ratio="$ratio (results differ)"
    fi
    ROWS+=("| $task | $ours | \`$peer\` | $theirs | $ratio | $memory |")
}

# add_figure TASK VALUE LIMIT OURS_KB: a measured figure that has a limit instead of a peer.
add_figure() {
    local task=$1 value=$2 limit=$3 kb=$4 memory=''
    [[ -n $kb ]] && memory=$(awk -v k="$kb" 'BEGIN { printf "%.1f MB", k / 1024 }')
    FIGURES+=("| $task | $value | $limit | $memory |")
}

print_table() {
    echo "| task | ours (s) | peer | peer (s) | ratio | peak memory (ours) |"
    echo "|---|---:|---|---:|---:|---:|"
    printf '%s\n' "${ROWS[@]}"
    if ((${#FIGURES[@]})); then
        echo
        echo "| figure | measured | limit | peak memory (ours) |"
        echo "|---|---:|---:|---:|"
        printf '%s\n' "${FIGURES[@]}"
    fi
}

# ---- cases ------------------------------------------------------------------------------

case_md5_page_cache() {
    local file="$WORK_DIR/random-1GiB.bin"
    random_file "$file" $((1024 * 1024 * 1024))
    warm_cache "$file"
    local ours=("$(program bench_md5)" "$file")
    local openssl=(openssl md5 "$file")
    local md5sum=(md5sum "$file")
    time_best ours openssl md5sum
    local task="MD5 of 1 GiB (page cache)" digest
    digest=$(md5_of_output "$OUT_ours")
    add_row "$task" "$BEST_ours" "openssl md5" "$BEST_openssl" "$KB_ours" \
        "$digest" "$(md5_of_output "$OUT_openssl")"
    add_row "$task" "$BEST_ours" "md5sum" "$BEST_md5sum" "$KB_ours" \
        "$digest" "$(md5_of_output "$OUT_md5sum")"
}

# 50,000 small files (1 byte to 8 KiB) in 500 nested folders, made once.
small_files_tree() {
    local root=$1
    [[ -f $root/.complete ]] && return
    rm -rf "$root"
    python3 - "$root" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(7)
for d in range(50):
    for s in range(10):
        folder = os.path.join(root, f"d{d:02}", f"s{s}")
        os.makedirs(folder, exist_ok=True)
        for f in range(100):
            with open(os.path.join(folder, f"f{f:03}.bin"), "wb") as out:
                out.write(os.urandom(random.randint(1, 8192)))
PY
    touch "$root/.complete"
}

# The same add with two other processes spinning on the machine's cores meanwhile: a queue that
# hands files over one by one between threads collapses when the cores are busy.
case_queue_contended() {
    local root="$WORK_DIR/small-files"
    small_files_tree "$root"
    find "$root" -type f -exec cat {} + > /dev/null
    root=$(realpath "$root")
    local spinners=()
    for _ in 1 2; do
        (while :; do :; done) &
        spinners+=($!)
    done
    local ours=("$(program bench_queue)" small "$root")
    local md5sum=(bash -c 'find "$1" -type f -print0 | xargs -0 md5sum' find "$root")
    time_best ours md5sum
    kill "${spinners[@]}"
    wait "${spinners[@]}" 2>/dev/null || true
    add_row "the same, with two busy processes competing for the cores" "$BEST_ours" "md5sum" "$BEST_md5sum" \
        "$KB_ours" "$(digest_of_listing "$OUT_ours")" "$(digest_of_listing "$OUT_md5sum")"
}

# md5sum-style lines, sorted by path, reduced to one code: equal codes, equal results.
digest_of_listing() { sort -k 2 <<< "$1" | md5sum | cut -c 1-32; }

case_queue_small_files() {
    local root="$WORK_DIR/small-files"
    small_files_tree "$root"
    find "$root" -type f -exec cat {} + > /dev/null
    root=$(realpath "$root")
    local ours=("$(program bench_queue)" small "$root")
    local md5sum=(bash -c 'find "$1" -type f -print0 | xargs -0 md5sum' find "$root")
    local md5deep=(md5deep -r "$root")
    time_best ours md5sum md5deep
    local task="adding a folder of 50,000 small files in the window, until the queue is done"
    add_row "$task" "$BEST_ours" "md5sum" "$BEST_md5sum" \
        "$KB_ours" "$(digest_of_listing "$OUT_ours")" "$(digest_of_listing "$OUT_md5sum")"
    add_row "$task" "$BEST_ours" "md5deep -r" "$BEST_md5deep" \
        "$KB_ours" "$(digest_of_listing "$OUT_ours")" "$(digest_of_listing "$OUT_md5deep")"
}

case_queue_stall() {
    local file="$WORK_DIR/sparse-4GiB.bin"
    [[ -f $file ]] || truncate -s 4G "$file"
    local ours=("$(program bench_queue)" stall "$file")
    time_once "${ours[@]}"
    local stall
    stall=$(sed -n 's/^stall \([0-9]*\) ms$/\1/p' <<< "$LAST_OUTPUT")
    add_figure "longest event-loop stall while a 4 GiB file is digested" "$stall ms" "100 ms" "$LAST_KB"
}

# A catalogue of 1,000,000 records in 20,000 folders, its uncompressed document and that
# document compressed by gzip, made once.
storage_fixture() {
    STORAGE_DAT="$WORK_DIR/catalogue-1M.dat"
    STORAGE_XML="$WORK_DIR/catalogue-1M.xml"
    STORAGE_GZ="$WORK_DIR/catalogue-1M.xml.gz"
    local bench
    bench=$(program bench_storage)
    if [[ ! -f $STORAGE_DAT ]]; then
        "$bench" make "$STORAGE_DAT.part" > /dev/null
        mv "$STORAGE_DAT.part" "$STORAGE_DAT"
    fi
    if [[ ! -f $STORAGE_XML ]]; then
        "$bench" xml "$STORAGE_DAT" "$STORAGE_XML.part" > /dev/null
        mv "$STORAGE_XML.part" "$STORAGE_XML"
    fi
    if [[ ! -f $STORAGE_GZ ]]; then
        gzip -9 -c "$STORAGE_XML" > "$STORAGE_GZ.part"
        mv "$STORAGE_GZ.part" "$STORAGE_GZ"
    fi
}

# time_against_gunzip TASK COMMAND...: times a command that reads the large catalogue and prints
# "records N folders M" against gzip -dc on the same document; the counts must be the document's.
time_against_gunzip() {
    local task=$1
    shift
    storage_fixture
    warm_cache "$STORAGE_DAT" "$STORAGE_GZ"
    local ours=("$@")
    local gunzip=(bash -c 'gzip -dc "$1" > /dev/null' gunzip "$STORAGE_GZ")
    time_best ours gunzip
    local expected
    expected="records $(grep -o '<File ' "$STORAGE_XML" | wc -l) folders $(grep -o '<Folder ' "$STORAGE_XML" | wc -l)"
    add_row "$task" "$BEST_ours" "gzip -dc" "$BEST_gunzip" \
        "$KB_ours" "$(grep -oE '^records [0-9]+ folders [0-9]+' <<< "$OUT_ours")" "$expected"
}

# The window started with the catalogue, as a double-clicked .dat file starts it.
case_window_open() {
    time_against_gunzip "the window started with those 1,000,000 records" "$(program bench_queue)" open "$STORAGE_DAT"
}

# The MD5 of the data of a zlib stream.
inflated_md5() {
    python3 -c 'import hashlib, sys, zlib
print(hashlib.md5(zlib.decompress(open(sys.argv[1], "rb").read())).hexdigest())' "$1"
}

# Ours loads the catalogue (untimed) and saves it; gzip -9 compresses the same document. The
# saved file must hold exactly that document.
case_storage_save() {
    storage_fixture
    warm_cache "$STORAGE_DAT" "$STORAGE_XML"
    local saved="$WORK_DIR/saved-1M.dat"
    local ours=("$(program bench_storage)" save "$STORAGE_DAT" "$saved")
    local gzip9=(bash -c 'gzip -9 -c "$1" > /dev/null' gzip "$STORAGE_XML")
    time_best ours gzip9
    add_row "save 1,000,000 records in 20,000 folders" "$BEST_ours" "gzip -9" "$BEST_gzip9" \
        "$KB_ours" "$(inflated_md5 "$saved")" "$(md5_of_output "$(md5sum "$STORAGE_XML")")"
    rm -f "$saved"
}

# Ours loads the catalogue; gzip -dc decompresses the same document. Ours must find every
# record and folder that the document holds.
case_storage_load() {
    storage_fixture
    time_against_gunzip "load 1,000,000 records in 20,000 folders" "$(program bench_storage)" load "$STORAGE_DAT"
    add_figure "peak memory while loading 1,000,000 records" \
        "$(awk -v k="$KB_ours" 'BEGIN { printf "%.0f MB", k / 1024 }')" "400 MB" "$KB_ours"
}

case_storage_export() {
    storage_fixture
    local csv="$WORK_DIR/export.csv"
    time_once "$(program bench_storage)" export "$STORAGE_DAT" "$csv"
    local lines
    lines=$(($(wc -l < "$csv") - 1))
    if [[ $(sed -n 's/^exported //p' <<< "$LAST_OUTPUT") != "$lines" ]]; then
        echo "MISMATCH in the CSV export: $LAST_OUTPUT, $lines lines" >&2
        FAILED=1
    fi
    add_figure "CSV export of 1,000,000 records" "$LAST_SECONDS s" "seconds" "$LAST_KB"
    rm -f "$csv"
}

# sumvane-cli adds the small files to a new catalogue, digests and saves it; md5deep -r and
# md5sum digest the same files. Ours lists its digests through its CSV export.
case_cli_add_small_files() {
    local root cli="$BUILD_DIR/src/cli/sumvane-cli"
    [[ -x $cli ]] || die "$cli is missing: build the target sumvane-cli in $BUILD_DIR first"
    root=$(realpath "$WORK_DIR/small-files")
    small_files_tree "$root"
    find "$root" -type f -exec cat {} + > /dev/null
    local catalogue="$WORK_DIR/cli-add.dat"
    local ours=(bash -c 'rm -f "$1" "${1%.dat}.bak"; "$2" add "$1" "$3" > /dev/null' add "$catalogue" "$cli" "$root")
    local md5deep=(md5deep -r "$root")
    local md5sum=(bash -c 'find "$1" -type f -print0 | xargs -0 md5sum' find "$root")
    time_best ours md5deep md5sum
    "$cli" export "$catalogue" "$WORK_DIR/cli-add.csv" > /dev/null
    local listing
    listing=$(awk -F ';' 'NR > 1 { print $1 "  " $7 $3 }' "$WORK_DIR/cli-add.csv")
    local task="sumvane-cli add: 50,000 small files, digested and saved"
    add_row "$task" "$BEST_ours" "md5deep -r" "$BEST_md5deep" "$KB_ours" \
        "$(digest_of_listing "$listing")" "$(digest_of_listing "$OUT_md5deep")"
    add_row "$task" "$BEST_ours" "md5sum" "$BEST_md5sum" "$KB_ours" \
        "$(digest_of_listing "$listing")" "$(digest_of_listing "$OUT_md5sum")"
    rm -f "$catalogue" "${catalogue%.dat}.bak" "$WORK_DIR/cli-add.csv"
}

# sumvane-cli writes the large catalogue as an md5sum list, and as the window's CSV in GBK. The
# list names the records that the CSV shows with an MD5 code and a real path.
case_list_export() {
    local cli="$BUILD_DIR/src/cli/sumvane-cli"
    [[ -x $cli ]] || die "$cli is missing: build the target sumvane-cli in $BUILD_DIR first"
    storage_fixture
    warm_cache "$STORAGE_DAT"
    local list="$WORK_DIR/export-1M.md5" csv="$WORK_DIR/export-1M.csv"
    local ours=("$cli" export "$STORAGE_DAT" "$list" --format md5sum)
    local gbk=("$cli" export "$STORAGE_DAT" "$csv")
    time_best ours gbk
    local listed with_code
    listed=$(wc -l < "$list")
    with_code=$(LC_ALL=C awk -F ';' 'NR > 1 && $1 != "" && $7 != ""' "$csv" | wc -l)
    add_row "export 1,000,000 records as md5sum list" "$BEST_ours" "sumvane-cli export (GBK CSV)" "$BEST_gbk" \
        "$KB_ours" "records $listed" "records $with_code"
    rm -f "$list" "$csv"
}

# A 1,000,000-line md5sum list in the shape of the large catalogue: 200 disks of 100 folders, 50
# files in each, made once. Its files are nowhere, as for a list of media in a drawer.
md5sum_list_fixture() {
    LIST_1M="$WORK_DIR/list-1M/MD5SUMS"
    [[ -f $LIST_1M ]] && return
    mkdir -p "$WORK_DIR/list-1M"
    python3 - "$LIST_1M.part" <<'PY'
import random, sys
random.seed(5)
serial = 0
with open(sys.argv[1], "w", encoding="utf-8") as out:
    for disk in range(1, 201):
        folders = [f"disk{disk}"]
        for year in range(2000, 2009):
            folders.append(f"disk{disk}/Photos {year}")
            folders += [f"disk{disk}/Photos {year}/{month}月 照片" for month in range(1, 11)]
        for folder in folders:
            for _ in range(50):
                serial += 1
                name = f"照片 {serial}.jpg" if serial % 7 == 0 else f"IMG_{serial:08}.JPG"
                out.write(f"{random.getrandbits(128):032x}  {folder}/{name}\n")
PY
    mv "$LIST_1M.part" "$LIST_1M"
}

# Ours reads the list and imports it into an empty catalogue; the peer is loading the catalogue
# file of as many records. Both must hold 1,000,000 records.
case_list_import() {
    md5sum_list_fixture
    storage_fixture
    warm_cache "$LIST_1M" "$STORAGE_DAT"
    local ours=("$(program bench_storage)" import "$LIST_1M")
    local load=("$(program bench_storage)" load "$STORAGE_DAT")
    time_best ours load
    add_row "import a 1,000,000-line md5sum list" "$BEST_ours" "bench_storage load (1,000,000 records)" "$BEST_load" \
        "$KB_ours" "$(grep -oE '^records [0-9]+' <<< "$OUT_ours")" "$(grep -oE '^records [0-9]+' <<< "$OUT_load")"
}

# Ours loads the catalogue (untimed) and searches it whole for duplicates until its window
# holds every set. No peer searches a catalogue, so the time is a figure with a limit. The sets
# must be those of the document: one for every code that it holds more than once.
case_duplicates_search() {
    storage_fixture
    warm_cache "$STORAGE_DAT"
    local ours=("$(program bench_dups)" "$STORAGE_DAT")
    time_best ours
    local found expected stall
    found=$(grep -oE '^sets [0-9]+ records [0-9]+' <<< "$OUT_ours")
    expected=$(grep -o ' m="[^"]\+"' "$STORAGE_XML" | LC_ALL=C sort | uniq -c |
        awk '$1 > 1 { sets++; records += $1 } END { printf "sets %d records %d", sets, records }')
    if [[ -z $found || $found != "$expected" ]]; then
        echo "MISMATCH in the duplicate search: ours gave '$found', the document holds '$expected'" >&2
        FAILED=1
    fi
    stall=$(sed -n 's/^stall \([0-9]*\) ms$/\1/p' <<< "$OUT_ours")
    add_figure "whole-catalogue duplicate search, 1,000,000 records in 20,000 folders ($found)" \
        "$BEST_ours s" "a couple of seconds" "$KB_ours"
    add_figure "longest event-loop stall during that search" "$stall ms" "100 ms" "$KB_ours"
}

# search_row TASK PEER TERM...: ours loads the large catalogue (untimed) and searches it with the
# terms; the peer is a shell command that counts the same records in the uncompressed document
# ($1), reading all of it as a search must visit every record. Both counts must agree.
search_row() {
    local task=$1 peer=$2
    shift 2
    local ours=("$(program bench_search)" "$STORAGE_DAT" "$@")
    local scan=(env LC_ALL=C bash -c "echo \"matches \$($peer)\"" scan "$STORAGE_XML")
    time_best ours scan
    add_row "search 1,000,000 records: $task" "$BEST_ours" "grep over the document" "$BEST_scan" "$KB_ours" \
        "$(grep -oE '^matches [0-9]+' <<< "$OUT_ours")" "$OUT_scan"
}

case_search_1m() {
    storage_fixture
    warm_cache "$STORAGE_DAT" "$STORAGE_XML"
    search_row "name wildcard img_*7.jpg" 'grep -oiE "n=\"img_[^\"]*7\.jpg\"" "$1" | wc -l' 'glob=img_*7.jpg'
    search_row "regular expression ^IMG_\\d+5\\.JPG\$" 'grep -oiE "n=\"IMG_[0-9]+5\.JPG\"" "$1" | wc -l' 'regex=^IMG_\d+5\.JPG$'
    search_row "Chinese text in the name" 'grep -oE "n=\"[^\"]*&#29031;&#29255;" "$1" | wc -l' 'name=照片'
    search_row "every record with an MD5 code" 'grep -o "m=\"d87495a292b6d7af8a335a330957c7db\"" "$1" | wc -l' \
        'md5=D87495A292B6D7AF8A335A330957C7DB'
    search_row "1 to 2 MiB, dated 2010" \
        'grep -oE " s=\"[0-9]+\" d=\"[^\"]+\"" "$1" | awk -F "\"" "\$2 >= 1048576 && \$2 <= 2097152 && substr(\$4, 7, 4) == 2010" | wc -l' \
        min-size=1M max-size=2M after=2010-01-01 before=2010-12-31
}

# The large catalogue with each root folder a disk of its own and true copies, as the copies
# commands need; its uncompressed document for the peer.
shelved_fixture() {
    storage_fixture
    SHELVED_DAT="$WORK_DIR/catalogue-1M-disks.dat"
    SHELVED_XML="$WORK_DIR/catalogue-1M-disks.xml"
    local bench
    bench=$(program bench_storage)
    if [[ ! -f $SHELVED_DAT ]]; then
        "$bench" shelve "$STORAGE_DAT" "$SHELVED_DAT.part" > /dev/null
        mv "$SHELVED_DAT.part" "$SHELVED_DAT"
    fi
    if [[ ! -f $SHELVED_XML ]]; then
        "$bench" xml "$SHELVED_DAT" "$SHELVED_XML.part" > /dev/null
        mv "$SHELVED_XML.part" "$SHELVED_XML"
    fi
}

# sumvane-cli copies, loading included, against awk over the uncompressed document: both count
# the records whose content (digest and size) is on one disk only.
case_copies_1m() {
    shelved_fixture
    local cli="$BUILD_DIR/src/cli/sumvane-cli"
    [[ -x $cli ]] || die "$cli is missing: build the target sumvane-cli in $BUILD_DIR first"
    warm_cache "$SHELVED_DAT" "$SHELVED_XML"
    local ours=(bash -c '"$1" copies "$2" | awk -F "\t" "{ n += \$2 } END { print n + 0 }"' copies "$cli" "$SHELVED_DAT")
    local scan=(env LC_ALL=C bash -c '
        grep -o "<File [^>]*>" "$1" | awk "
        {
            m = \"\"; s = \"\"; v = \"\"
            if (match(\$0, / m=\"[0-9a-f]+\"/)) m = substr(\$0, RSTART + 4, RLENGTH - 5)
            if (m == \"\") next
            if (match(\$0, / s=\"[0-9]+\"/)) s = substr(\$0, RSTART + 4, RLENGTH - 5)
            if (match(\$0, / v=\"[0-9]+\"/)) v = substr(\$0, RSTART + 4, RLENGTH - 5)
            k = m \" \" s
            keys[++n] = k
            if (!((k, v) in seen)) { seen[k, v] = 1; disks[k]++ }
        }
        END { for (i = 1; i <= n; i++) if (disks[keys[i]] == 1) only++; print only + 0 }"' scan "$SHELVED_XML")
    time_best ours scan
    add_row "sumvane-cli copies: 1,000,000 records on 200 disks, files on one disk only" "$BEST_ours" \
        "grep and awk over the document" "$BEST_scan" "$KB_ours" "$OUT_ours" "$OUT_scan"
    local folders=(bash -c '"$1" dups "$2" --folders | wc -l' folders "$cli" "$SHELVED_DAT")
    time_best folders
    add_figure "sumvane-cli dups --folders: 1,000,000 records in 20,000 folders, loading included ($(tr -d ' ' <<< "$OUT_folders") pairs)" \
        "$BEST_folders s" "a few seconds" "$KB_folders"
}

# 200,000 empty files in 2,000 folders two levels deep, made once.
large_tree() {
    local root=$1
    [[ -f $root/.complete ]] && return
    rm -rf "$root"
    python3 - "$root" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(20):
    for s in range(100):
        folder = os.path.join(root, f"d{d:02}", f"s{s:02}")
        os.makedirs(folder, exist_ok=True)
        for f in range(100):
            open(os.path.join(folder, f"f{f:03}"), "wb").close()
PY
    touch "$root/.complete"
}

case_read_tree() {
    local root="$WORK_DIR/tree-200000"
    large_tree "$root"
    find "$root" > /dev/null
    local ours=("$(program bench_readtree)" "$root")
    local find=(bash -c 'find "$1" -type f | wc -l' find "$root")
    time_best ours find
    add_row "reading a tree of 200,000 files" "$BEST_ours" "find -type f" "$BEST_find" "$KB_ours" \
        "$(sed -n 's/^files //p' <<< "$OUT_ours")" "$(tr -d ' ' <<< "$OUT_find")"
}

# 20,000 files of 1 byte to 8 KiB in 200 folders; a fifth of them copies of others, made once.
duplicate_tree() {
    local root=$1
    [[ -f $root/.complete ]] && return
    rm -rf "$root"
    python3 - "$root" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(11)
paths = []
for d in range(200):
    folder = os.path.join(root, f"d{d:03}")
    os.makedirs(folder, exist_ok=True)
    for f in range(80):
        path = os.path.join(folder, f"f{f:02}.bin")
        with open(path, "wb") as out:
            out.write(os.urandom(random.randint(1, 8192)))
        paths.append(path)
for c in range(4000):
    source = random.choice(paths)
    folder = os.path.join(root, f"d{random.randrange(200):03}")
    with open(source, "rb") as src, open(os.path.join(folder, f"copy{c:04}.bin"), "wb") as out:
        out.write(src.read())
PY
    touch "$root/.complete"
}

# Duplicate sets, one line each: the sorted paths; the lines sorted. Sets are separated by blank
# lines; a line holding a tab keeps what follows it (sumvane-cli's real path).
normalised_sets() {
    awk -F '\t' 'NF == 0 || $0 == "" { if (set != "") print set; set = ""; next }
                  index($0, "/") == 0 { next }
                  { path = (NF > 1) ? $2 : $0; set = (set == "") ? path : set "|" path }
                  END { if (set != "") print set }' |
        while IFS= read -r line; do tr '|' '\n' <<< "$line" | sort | paste -sd '|'; done | sort | md5sum | cut -c 1-32
}

case_duplicates_on_disk() {
    local root cli="$BUILD_DIR/src/cli/sumvane-cli"
    [[ -x $cli ]] || die "$cli is missing: build the target sumvane-cli in $BUILD_DIR first"
    root=$(realpath -m "$WORK_DIR/duplicates")
    duplicate_tree "$root"
    find "$root" -type f -exec cat {} + > /dev/null
    local catalogue="$WORK_DIR/duplicates.dat"
    local ours=(bash -c 'rm -f "$1" "${1%.dat}.bak"; "$2" add "$1" "$3" > /dev/null && "$2" dups "$1"' dups "$catalogue" "$cli" "$root")
    local fdupes=(fdupes -q -r "$root")
    time_best ours fdupes
    add_row "duplicates among 20,000 files (add, digest, search)" "$BEST_ours" "fdupes -r" "$BEST_fdupes" \
        "$KB_ours" "$(normalised_sets <<< "$OUT_ours")" "$(normalised_sets <<< "$OUT_fdupes")"
}

# sumvane-cli, or the script ends: the verification rows run it.
cli_program() {
    local cli="$BUILD_DIR/src/cli/sumvane-cli"
    [[ -x $cli ]] || die "$cli is missing: build the target sumvane-cli in $BUILD_DIR first"
    echo "$cli"
}

# verified_catalogue NAME DIR: a catalogue of every file below DIR, digested, and the md5sum list
# of its records with absolute paths, made once: $WORK_DIR/NAME.dat and $WORK_DIR/NAME.md5.
verified_catalogue() {
    local name=$1 root=$2 cli
    cli=$(cli_program)
    if [[ ! -f $WORK_DIR/$name.md5 ]]; then
        rm -f "$WORK_DIR/$name.dat" "$WORK_DIR/$name.bak"
        "$cli" add "$WORK_DIR/$name.dat" "$root" > /dev/null
        "$cli" export "$WORK_DIR/$name.dat" "$WORK_DIR/$name.md5.part" --format md5sum --absolute > /dev/null
        mv "$WORK_DIR/$name.md5.part" "$WORK_DIR/$name.md5"
    fi
}

# time_verify_against_md5sum TASK NAME: sumvane-cli verify on the catalogue NAME against md5sum -c
# on its list; both must find every file ok.
time_verify_against_md5sum() {
    local task=$1 name=$2 cli
    cli=$(cli_program)
    local ours=(bash -c '"$1" verify "$2" 2>&1 > /dev/null | grep -oE "verified: [0-9]+ ok"' verify "$cli" "$WORK_DIR/$name.dat")
    local md5sum=(bash -c 'md5sum -c "$1" | grep -c ": OK$" | sed "s/^/verified: /; s/$/ ok/"' md5sum "$WORK_DIR/$name.md5")
    time_best ours md5sum
    add_row "$task" "$BEST_ours" "md5sum -c" "$BEST_md5sum" "$KB_ours" "$OUT_ours" "$OUT_md5sum"
}

case_verify_big_file() {
    local file="$WORK_DIR/random-1GiB.bin" root="$WORK_DIR/verify-1GiB"
    random_file "$file" $((1024 * 1024 * 1024))
    mkdir -p "$root"
    [[ -f $root/random-1GiB.bin ]] || ln "$file" "$root/random-1GiB.bin"
    verified_catalogue verify-1GiB "$(realpath "$root")"
    warm_cache "$file"
    time_verify_against_md5sum "verify a catalogued 1 GiB file (page cache)" verify-1GiB
}

# A slice of 1 GiB out of 4 GiB: four names of the 1 GiB file, never verified, so the slice takes
# the first in catalogue order; md5sum -c reads that one file. The run records nothing, so every
# run takes the same slice.
case_verify_slice() {
    local file="$WORK_DIR/random-1GiB.bin" root="$WORK_DIR/verify-slice" cli
    cli=$(cli_program)
    random_file "$file" $((1024 * 1024 * 1024))
    mkdir -p "$root"
    for n in 1 2 3 4; do
        [[ -f $root/part-$n.bin ]] || ln "$file" "$root/part-$n.bin"
    done
    verified_catalogue verify-slice "$(realpath "$root")"
    head -n 1 "$WORK_DIR/verify-slice.md5" > "$WORK_DIR/verify-slice-first.md5"
    warm_cache "$file"
    local ours=(bash -c '"$1" verify "$2" --budget 1G --oldest-first --no-record 2>&1 > /dev/null | grep -oE "verified: [0-9]+ ok"' \
        verify "$cli" "$WORK_DIR/verify-slice.dat")
    local md5sum=(bash -c 'md5sum -c "$1" | grep -c ": OK$" | sed "s/^/verified: /; s/$/ ok/"' md5sum "$WORK_DIR/verify-slice-first.md5")
    time_best ours md5sum
    add_row "verify a 1 GiB slice of 4 GiB catalogued, oldest first (page cache)" "$BEST_ours" "md5sum -c" "$BEST_md5sum" \
        "$KB_ours" "$OUT_ours" "$OUT_md5sum"
}

case_verify_small_files() {
    local root="$WORK_DIR/small-files"
    small_files_tree "$root"
    verified_catalogue verify-small "$(realpath "$root")"
    find "$root" -type f -exec cat {} + > /dev/null
    time_verify_against_md5sum "verify 50,000 catalogued small files (page cache)" verify-small
}

# Quick check: every record's size and date, and the tree read for new files; find prints the
# same facts of every file.
case_verify_quick_tree() {
    local root cli
    cli=$(cli_program)
    root=$(realpath "$WORK_DIR/tree-200000")
    large_tree "$root"
    verified_catalogue verify-tree "$root"
    find "$root" > /dev/null
    local ours=(bash -c '"$1" verify --quick "$2" 2>&1 > /dev/null | grep -oE "[0-9]+ unchanged"' verify "$cli" "$WORK_DIR/verify-tree.dat")
    local find=(bash -c 'find "$1" -type f -printf "%s %T@\n" | wc -l | sed "s/$/ unchanged/"' find "$root")
    time_best ours find
    add_row "quick check of 200,000 catalogued files" "$BEST_ours" "find -printf '%s %T@'" "$BEST_find" "$KB_ours" \
        "$OUT_ours" "$OUT_find"
}

# The large catalogue with the 20,000 files of the duplicates tree added: checking that folder
# reads every file in it, as md5sum does. Ours loads the catalogue untimed.
case_check_folder() {
    local root cli
    cli=$(cli_program)
    root=$(realpath -m "$WORK_DIR/duplicates")
    duplicate_tree "$root"
    storage_fixture
    local catalogue="$WORK_DIR/check-1M.dat"
    if [[ ! -f $catalogue ]]; then
        cp "$STORAGE_DAT" "$catalogue.part.dat"
        "$cli" add "$catalogue.part.dat" "$root" > /dev/null
        rm -f "$catalogue.part.bak"
        mv "$catalogue.part.dat" "$catalogue"
    fi
    find "$root" -type f -exec cat {} + > /dev/null
    local ours=("$(program bench_verify)" check "$catalogue" "$root")
    local md5sum=(bash -c 'find "$1" -type f -print0 | xargs -0 md5sum | wc -l | sed "s/^/catalogued /; s/$/ new 0/"' md5sum "$root")
    time_best ours md5sum
    add_row "check 20,000 files against 1,000,000 records (the load untimed)" "$BEST_ours" "md5sum" "$BEST_md5sum" \
        "$KB_ours" "$(grep -oE '^catalogued [0-9]+ new [0-9]+' <<< "$OUT_ours")" "$OUT_md5sum"
    add_figure "memory that check takes above the loaded catalogue" \
        "$(sed -n 's/^extra \([0-9]*\) MB$/\1 MB/p' <<< "$OUT_ours")" "100 MB" "$KB_ours"
}

case_verify_stall() {
    local root="$WORK_DIR/small-files"
    small_files_tree "$root"
    verified_catalogue verify-small "$(realpath "$root")"
    local ours=("$(program bench_verify)" stall "$WORK_DIR/verify-small.dat")
    time_once "${ours[@]}"
    add_figure "longest event-loop stall while 50,000 files are verified" \
        "$(sed -n 's/^stall \([0-9]*\) ms$/\1 ms/p' <<< "$LAST_OUTPUT")" "100 ms" "$LAST_KB"
}

# ---- main -------------------------------------------------------------------------------

mkdir -p "$WORK_DIR"
for case_function in "${CASES[@]}"; do
    "$case_function"
done
machine_facts
echo "Best of $RUNS runs each; ratio = ours / peer."
echo
print_table
exit "$FAILED"
