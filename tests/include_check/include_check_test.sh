#!/usr/bin/env bash
# The include check on small trees built here: each case adds files (and rows, in "extra") to a
# fresh tree with a fixed table and says whether the check must pass, and what it must name when
# it fails. The fresh tree uses every arrow of the fixed table once.
set -uo pipefail
check=${1:?usage: include_check_test.sh path/to/check-includes}
failures=0

table='
low:
high:       low
top/**:     low top/**
low (tests): high
tests/support:
'

# case NAME EXPECTED(pass|fail) EXPECTED_TEXT FILE=CONTENT...
case_() {
  local name=$1 expected=$2 text=$3
  shift 3
  local tree
  tree=$(mktemp -d)
  printf '%s\n%b\n' "$table" "${extra:-}" >"$tree/table.txt"
  mkdir -p "$tree/low" "$tree/high" "$tree/top/sub" "$tree/tests/support"
  printf '#pragma once\n' >"$tree/low/a.h"
  printf '#pragma once\n' >"$tree/high/b.h"
  printf '#pragma once\n' >"$tree/top/t.h"
  printf '#pragma once\n' >"$tree/top/sub/u.h"
  printf '#pragma once\n' >"$tree/tests/support/s.h"
  printf '#include "low/a.h"\n' >"$tree/high/uses.cpp"
  printf '#include "low/a.h"\n#include "top/sub/u.h"\n' >"$tree/top/uses.cpp"
  printf '#include "high/b.h"\n' >"$tree/low/uses_test.cpp"
  local file
  for file in "$@"; do
    mkdir -p "$(dirname "$tree/${file%%=*}")"
    printf '%b\n' "${file#*=}" >"$tree/${file%%=*}"
  done
  local output status
  output=$("$check" "$tree" "$tree/table.txt" 2>&1)
  status=$?
  if [[ $expected == pass && $status -ne 0 ]] || [[ $expected == fail && $status -ne 1 ]] ||
     [[ -n $text && $output != *"$text"* ]]; then
    echo "FAIL: $name (status $status, expected $expected${text:+ naming '$text'})"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
  rm -rf "$tree"
}

case_ "an allowed arrow" pass "" 'high/b.cpp=#include "high/b.h"\n#include "low/a.h"\n#include <vector>'
case_ "an arrow the wrong way" fail "low/bad.cpp:2: low -> high" \
  'low/bad.cpp=#include "low/a.h"\n#include "high/b.h"'
case_ "an arrow in a header" fail "low/c.h:1: low -> top" 'low/c.h=  #  include "top/t.h"'
case_ "a broad row covers its subfolders" pass "" \
  'top/sub/c.cpp=#include "top/t.h"\n#include "low/a.h"'
case_ "a broad row allows nothing more" fail "top/sub/c.cpp:1: top/sub -> high" \
  'top/sub/c.cpp=#include "high/b.h"'
case_ "test code may use the test support" pass "" 'low/a_test.cpp=#include "tests/support/s.h"'
case_ "other code may not" fail "low/a.cpp:1: low -> tests/support" \
  'low/a.cpp=#include "tests/support/s.h"'
case_ "a test row adds arrows for test code" pass "" 'low/a_test.cpp=#include "high/b.h"'
case_ "and for test code only" fail "low/d.cpp:1: low -> high" 'low/d.cpp=#include "high/b.h"'
case_ "a folder without a row" fail "folder other has no row" 'other/x.cpp=#include "low/a.h"'
case_ "an include that names no file" fail "\"low/none.h\" is no file" \
  'high/b.cpp=#include "low/none.h"'
case_ "build folders are not checked" pass "" 'build-x/y.cpp=#include "high/b.h"'
case_ "test code may include test support" pass "" 'low/t_test_support.h=#pragma once' \
  'low/b_test.cpp=#include "low/t_test_support.h"' 'high/c_test.cpp=#include "low/t_test_support.h"'
case_ "shipped code may not" fail "high/c.cpp:1: \"low/t_test_support.h\" is test support" \
  'low/t_test_support.h=#pragma once' 'high/c.cpp=#include "low/t_test_support.h"'
extra='mid: low high' case_ "an allowed arrow that no include uses" fail \
  "row mid allows high, which no include uses" 'mid/m.cpp=#include "low/a.h"'
extra='mid: low\nmid (tests): high' case_ "a test row's arrow that no test code uses" fail \
  "row mid (tests) allows high, which no include uses" \
  'mid/m.cpp=#include "low/a.h"' 'mid/m_test.cpp=#include "low/a.h"'
extra='mid: low high' case_ "test code's includes use the row too" pass "" \
  'mid/m.cpp=#include "low/a.h"' 'mid/m_test.cpp=#include "high/b.h"'
extra='mid: low' case_ "a row whose folder has no code" fail "row mid allows low"
extra='mid: low\nzzz: low' case_ "rows used from both ends of a tree" pass "" \
  'mid/deep.cpp=#include "low/a.h"' 'zzz/last.cpp=#include "low/a.h"'

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
