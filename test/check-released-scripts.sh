#!/usr/bin/env bash
# A released version's install and update scripts never change: a database
# of that version holds what they made, and later updates build on it.
# Changes go into the next version's update script.
#   check-released-scripts.sh SQL_DIR SHA256_LIST
set -euo pipefail
sql_dir=${1:?usage: check-released-scripts.sh SQL_DIR SHA256_LIST}
list=${2:?}
list=$(cd "$(dirname "$list")" && pwd)/$(basename "$list")
cd "$sql_dir"
if ! sha256sum --check --strict --quiet "$list"; then
  echo "a released script above was changed; restore it and write the change into the update script of the version being prepared" >&2
  exit 1
fi
