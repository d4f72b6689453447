#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says, with
# Debian's clang-format (package clang-format, version 14): names every file
# that formatting would change, and fails if there is one. Changes nothing.
#   check-format.sh [FILE...]     (default: every tracked .cpp and .h file)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
  echo "clang-format is missing: apt-get install clang-format" >&2
  exit 1
fi
if [[ $# -eq 0 ]]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  files=("$@")
fi
unformatted=()
for file in "${files[@]}"; do
  "$formatter" --style=file --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
  printf '%s\n' "${unformatted[@]}"
  echo "${#unformatted[@]} of ${#files[@]} files are not formatted; see $formatter --style=file --dry-run FILE" >&2
  exit 1
fi
echo "${#files[@]} files formatted"
