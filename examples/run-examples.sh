#!/usr/bin/env bash
# Runs inside test/testbed.sh: installs the extension and runs every example
# file, echoing each statement with its result.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# html.sql reads its documents from here and writes its page to DEMO_PAGE_DIR.
export EXAMPLES_DIR=$here
export DEMO_PAGE_DIR=${DEMO_PAGE_DIR:-$PWD}
"$PSQL" -X -q -v ON_ERROR_STOP=1 -c "CREATE EXTENSION quorvale_pg"
for example in "$here"/*.sql; do
  echo "=== $(basename "$example")"
  "$PSQL" -X -v ON_ERROR_STOP=1 --echo-queries -f "$example"
done
