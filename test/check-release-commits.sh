#!/usr/bin/env bash
# Each released version's heading in CHANGELOG.md names its commit, one of
# this repository's whose control file has that version as default_version.
# Skipped (77) where the source has no full history: not a git checkout, or
# a shallow one.
#   check-release-commits.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: check-release-commits.sh SOURCE_DIR}
cd "$source_dir"
if [[ $(git rev-parse --is-shallow-repository 2>/dev/null) != false ]]; then
  echo "check-release-commits: skipped: $source_dir is not a git checkout with its full history" >&2
  exit 77
fi
status=0
released=0
while read -r version rest; do
  released=$((released + 1))
  commit=$(sed -n -E 's/^\([0-9]{4}-[0-9]{2}-[0-9]{2}, commit ([0-9a-f]{40})\)$/\1/p' <<<"$rest")
  if [[ -z $commit ]]; then
    echo "CHANGELOG.md: $version's heading gives no '(YYYY-MM-DD, commit HASH)': $rest" >&2
    status=1
  elif ! control=$(git show "$commit:sql/quorvale_pg.control" 2>/dev/null); then
    echo "CHANGELOG.md: $version's commit $commit is not in this repository" >&2
    status=1
  elif ! grep -qx "default_version = '$version'" <<<"$control"; then
    echo "CHANGELOG.md: $version's commit $commit has $(grep '^default_version' <<<"$control")" >&2
    status=1
  else
    echo "$version: $commit"
  fi
done < <(sed -n -E '/\(unreleased\)/d; s/^## ([0-9]+\.[0-9]+) (.*)/\1 \2/p' CHANGELOG.md)
[[ $released -gt 0 ]] || { echo "CHANGELOG.md: no released version" >&2; status=1; }
exit "$status"
