#!/usr/bin/env bash
# Checks that a program loads exactly the shared libraries named, as
# objdump reads them from its import list. On Linux that is the C library
# alone: loading the C++ runtime as well would cost more, in a small run,
# than writing the moves. On Windows it is the system's own DLLs, so that
# the program runs on a machine with nothing else installed.
# Usage: imports_test.sh OBJDUMP PROGRAM LIBRARY...
set -euo pipefail
objdump=$1 program=$2
shift 2
expected=$(printf '%s\n' "$@" | sort -f)
# ELF programs list "NEEDED name", PE programs "DLL Name: name".
actual=$("$objdump" -p "$program" |
  awk '$1 == "NEEDED" { print $2 } /DLL Name:/ { print $3 }' | sort -f)
if [[ $actual != "$expected" ]]; then
  echo "$program loads:"
  echo "$actual"
  echo "where it should load:"
  echo "$expected"
  exit 1
fi
echo "loads" $actual
