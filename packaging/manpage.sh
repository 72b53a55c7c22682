#!/usr/bin/env bash
# Writes PROGRAM's manual page, gzipped as Debian keeps them, from its own --help and --version.
# Usage: manpage.sh HELP2MAN PROGRAM "SHORT DESCRIPTION" OUTPUT.1.gz [SECTIONS.h2m]
# SECTIONS.h2m holds sections that --help does not tell, in help2man's include format.
set -euo pipefail
help2man=$1 program=$2 name=$3 output=$4
include=()
[ $# -lt 5 ] || include=(--include="$5")
# The texts in English, whatever the locale of the one installing; no display needed.
page=$(LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= "$help2man" --no-info --section=1 --name="$name" "${include[@]}" "$program")
# -n: no name or time stamp in the gzip header, so the same page gives the same bytes.
printf '%s\n' "$page" | gzip -9n > "$output"
