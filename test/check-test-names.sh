#!/usr/bin/env bash
# Every CTest name says what it runs and is the same in every build: no
# parameterised test named by its case's index or by its parameter's bytes,
# which move from build to build.
#   check-test-names.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-test-names.sh BUILD_DIR}
names=$(ctest --test-dir "$build" -N | sed -n -E 's/^ *Test +#[0-9]+: //p')
[[ -n $names ]] || { echo "check-test-names: ctest lists no tests in $build" >&2; exit 1; }
if unreadable=$(grep -E '/[0-9]+$|object <|GetParam|#' <<<"$names"); then
  echo "check-test-names: tests named by an index or a parameter's bytes (give their suite a name generator):" >&2
  echo "$unreadable" >&2
  exit 1
fi
if repeated=$(sort <<<"$names" | uniq -d | grep .); then
  echo "check-test-names: names used twice:" >&2
  echo "$repeated" >&2
  exit 1
fi
