#!/usr/bin/env bash
# The format check on small trees built here (no git, so every C++ file is looked at): each case
# writes one file beside the repository's .clang-format and says whether the check must pass.
set -uo pipefail
check=${1:?usage: format_check_test.sh path/to/check-format path/to/.clang-format}
style=${2:?usage: format_check_test.sh path/to/check-format path/to/.clang-format}
failures=0

# case NAME EXPECTED(pass|fail) FILE CONTENT
case_() {
  local name=$1 expected=$2 file=$3 content=$4
  local tree output status
  tree=$(mktemp -d)
  cp "$style" "$tree/.clang-format"
  mkdir -p "$(dirname "$tree/$file")"
  printf '%b' "$content" >"$tree/$file"
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [[ $expected == pass && $status -ne 0 ]] || [[ $expected == fail && $status -ne 1 ]] ||
     [[ $expected == fail && $output != *"$file"* ]]; then
    echo "FAIL: $name (status $status, expected $expected)"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
  rm -rf "$tree"
}

case_ "a formatted file" pass "low/a.cpp" 'int Add(int a, int b) {\n  return a + b;\n}\n'
case_ "a file indented by four" fail "low/a.cpp" 'int Add(int a, int b) {\n    return a + b;\n}\n'
case_ "a header with a line too long" fail "low/a.h" \
  "#pragma once\nint f(int aaaaaaaaaaaaaaaaaaaa, int bbbbbbbbbbbbbbbbbbbb, int cccccccccccccccccccc, int dddddddddddddddddddd, int eeeeeeeeeeeeeeeeeeee);\n"
case_ "a .cc file is checked too" fail "low/a.cc" 'int  x = 1;\n'
case_ "build folders are not" pass "build-x/a.cpp" 'int  x = 1;\n'

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
