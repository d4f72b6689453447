#!/usr/bin/env bash
# The includes of the C++ sources follow ARCHITECTURE.md: every quoted
# include of the tree's own headers names its path from the root; a folder
# includes only itself and what its row of the table "Folders and what they
# may include" names (and what those name in turn); tests/, fuzz/ and bench/
# files are included only from their own folder; testing/ folders only from
# checks and other testing/ code; and only extension/ includes server headers
# (a quoted include that is no file of the tree). Names each include that
# breaks a rule and fails if there is one.
#   check-include-layers.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: check-include-layers.sh SOURCE_DIR}" && pwd)
cd "$source_dir"
[[ -f ARCHITECTURE.md ]] || { echo "check-include-layers: no ARCHITECTURE.md in $source_dir" >&2; exit 1; }

# The table's rows: | `folder/` | what it holds | `a/`, `b/` or — |
declare -A arrows=()
while IFS= read -r row; do
  IFS='|' read -r _ folder _ may_include _ <<<"$row"
  folder=$(grep -o '`[^`]*/`' <<<"$folder" | tr -d '`') || continue
  arrows[$folder]=$(grep -o '`[^`]*/`' <<<"$may_include" | tr -d '`' | tr '\n' ' ' || true)
done < <(sed -n '/^## Folders and what they may include/,/^## /p' ARCHITECTURE.md | grep '^| `')
[[ ${#arrows[@]} -gt 0 ]] || { echo "check-include-layers: ARCHITECTURE.md has no table of folders" >&2; exit 1; }

# What a folder may reach: its arrows and theirs, to the bottom.
declare -A reach=()
for folder in "${!arrows[@]}"; do
  seen=" " todo=${arrows[$folder]}
  while [[ -n ${todo// /} ]]; do
    read -r next todo <<<"$todo"
    [[ $seen == *" $next "* ]] && continue
    [[ -v arrows[$next] ]] || { echo "check-include-layers: the row of $folder names $next, which has no row" >&2; exit 1; }
    seen+="$next "
    todo+=" ${arrows[$next]}"
  done
  [[ $seen != *" $folder "* ]] || { echo "check-include-layers: $folder reaches itself through its arrows" >&2; exit 1; }
  reach[$folder]=$seen
done

# owner PATH: the longest folder of the table that holds PATH, and the part
# of it PATH is in: lib, testing, or a checks folder (tests, fuzz, bench).
owner() {
  local path=$1 best="" folder
  for folder in "${!arrows[@]}"; do
    [[ $path == "$folder"* && ${#folder} -gt ${#best} ]] && best=$folder
  done
  local rest=${path#"$best"} part=lib
  case $rest in
    tests/* | fuzz/* | bench/*) part=${rest%%/*} ;;
    testing/*) part=testing ;;
  esac
  [[ $best == testing/ ]] && part=testing
  echo "$best $part"
}

if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]]; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | while read -r f; do [[ -f $f ]] && echo "$f"; done)
else
  mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##')
fi

faults=()
for file in "${sources[@]}"; do
  read -r from from_part <<<"$(owner "$file")"
  [[ -n $from ]] || { faults+=("$file: its folder has no row in ARCHITECTURE.md"); continue; }
  while IFS=: read -r line name; do
    where="$file:$line: \"$name\""
    if [[ ! -f $name ]]; then
      if [[ -f $(dirname "$file")/$name ]]; then
        faults+=("$where names its file from its folder, not from the root")
      elif [[ $from != extension/ || $from_part != lib ]]; then
        faults+=("$where is no file of the tree: a server header, which only extension/ includes")
      fi
      continue
    fi
    read -r to to_part <<<"$(owner "$name")"
    case $to_part in
      tests | fuzz | bench)
        [[ $(dirname "$name") == "$(dirname "$file")" ]] ||
          faults+=("$where is a file of $to$to_part/, which only its own folder includes") ;;
      *)
        if [[ $to_part == testing && $from_part == lib ]]; then
          faults+=("$where is test support, which only tests, fuzz targets, benchmarks and testing/ include")
        elif [[ $to != "$from" && $to != testing/ && ${reach[$from]} != *" $to "* ]]; then
          faults+=("$where: $from may not include $to (ARCHITECTURE.md)")
        fi ;;
    esac
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/' || true)
done
if [[ ${#faults[@]} -gt 0 ]]; then
  printf '%s\n' "${faults[@]}" >&2
  echo "check-include-layers: ${#faults[@]} includes break the rules of ARCHITECTURE.md" >&2
  exit 1
fi
echo "check-include-layers: ${#sources[@]} files include as ARCHITECTURE.md says"
