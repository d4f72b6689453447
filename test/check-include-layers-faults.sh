#!/usr/bin/env bash
# check-include-layers.sh fails on each kind of include it is there to
# refuse, and passes the same small tree without it: a tree of a few files
# under the project's ARCHITECTURE.md, one fault at a time.
#   check-include-layers-faults.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: check-include-layers-faults.sh SOURCE_DIR SCRATCH_DIR}" && pwd)
scratch=${2:?}
check=$source_dir/test/check-include-layers.sh
status=0

# tree: a few sound files; each case adds one more.
tree() {
  rm -rf "$scratch" && mkdir -p "$scratch"/{rtf/common,rtf/text/tests,rtf/html/testing,raster/tests,raster/bench,extension,testing}
  cp "$source_dir/ARCHITECTURE.md" "$scratch/"
  echo '#pragma once' >"$scratch/rtf/common/utf8.h"
  echo '#include "rtf/common/utf8.h"' >"$scratch/rtf/text/reader.h"
  echo '#pragma once' >"$scratch/rtf/html/html_output.h"
  echo '#pragma once' >"$scratch/rtf/html/testing/html_validator.h"
  echo '#pragma once' >"$scratch/raster/tests/owned_raster.h"
  echo '#pragma once' >"$scratch/testing/utf8_check.h"
  printf '#include "postgres.h"\n#include "rtf/text/reader.h"\n' >"$scratch/extension/functions.cpp"
  printf '#include "raster/tests/owned_raster.h"\n#include "testing/utf8_check.h"\n' >"$scratch/raster/tests/raster_test.cpp"
}

tree
bash "$check" "$scratch" >/dev/null || { echo "check-include-layers-faults: the sound tree is refused" >&2; status=1; }

# file | its one include | what the report must say
while IFS='|' read -r file include says; do
  tree
  echo "#include \"$include\"" >"$scratch/$file"
  if report=$(bash "$check" "$scratch" 2>&1); then
    echo "check-include-layers-faults: passed $file including \"$include\"" >&2
    status=1
  elif ! grep -F "$file:1: \"$include\"" <<<"$report" | grep -q -F "$says"; then
    echo "check-include-layers-faults: $file including \"$include\": expected \"$says\", got:" >&2
    echo "$report" >&2
    status=1
  fi
done <<'EOF'
rtf/text/scan.cpp|reader.h|names its file from its folder, not from the root
rtf/text/scan.cpp|rtf/html/html_output.h|rtf/text/ may not include rtf/html/
rtf/common/scan.cpp|rtf/text/reader.h|rtf/common/ may not include rtf/text/
raster/bench/bench.cpp|raster/tests/owned_raster.h|is a file of raster/tests/, which only its own folder includes
rtf/text/tests/reader_test.cpp|raster/tests/owned_raster.h|is a file of raster/tests/, which only its own folder includes
raster/raster.cpp|postgres.h|is no file of the tree: a server header, which only extension/ includes
rtf/html/html_output.cpp|testing/utf8_check.h|is test support, which only tests, fuzz targets, benchmarks and testing/ include
rtf/html/html_output.cpp|rtf/html/testing/html_validator.h|is test support, which only tests, fuzz targets, benchmarks and testing/ include
rtf/text/tests/reader_test.cpp|rtf/html/testing/html_validator.h|rtf/text/ may not include rtf/html/
EOF
rm -rf "$scratch"
exit $status
