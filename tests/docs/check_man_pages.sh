#!/bin/sh
# Formats each manual page with groff's warnings on and, when mandoc is given, runs mandoc's
# strict check on it too; any message fails.
#   check_man_pages.sh GROFF MANDOC|"" PAGE...
groff=$1
mandoc=$2
shift 2
status=0
for page; do
    out=$(LC_ALL=C.UTF-8 "$groff" -man -Tutf8 -ww -z "$page" 2>&1)
    [ -n "$mandoc" ] && out="$out$("$mandoc" -Tlint "$page" 2>&1)"
    if [ -n "$out" ]; then
        echo "$out"
        status=1
    fi
done
exit $status
