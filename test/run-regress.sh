#!/usr/bin/env bash
# Runs inside testbed.sh: the pg_regress suite of test/sql against the
# throwaway server, then the checks that need a shell rather than SQL.
#   run-regress.sh OUTPUT_DIR [TEST...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/server_log.sh"
out=${1:?usage: run-regress.sh OUTPUT_DIR [TEST...]}
shift
mkdir -p "$out"

if [[ $# -eq 0 ]]; then
  set -- $(cd "$here/sql" && ls *.sql | sed 's/\.sql$//' | sort)
fi

status=0
# The suites include shared SQL from this folder.
cd "$here"
"$PG_REGRESS" --host="$PGHOST" --port="$PGPORT" --user="$PGUSER" \
  --bindir="$(dirname "$PSQL")" --inputdir="$here" --outputdir="$out" \
  --dbname=quorvale_regression "$@" || status=$?
if [[ $status -ne 0 && -f $out/regression.diffs ]]; then
  cat "$out/regression.diffs"
fi

# Sourcing the install script in psql must stop at its guard and create nothing.
guard_db=quorvale_guard
"$PSQL" -X -q -d postgres -c "CREATE DATABASE $guard_db"
guard_output=$("$PSQL" -X -d "$guard_db" -f "$here/../sql/quorvale_pg--1.0.sql" 2>&1 || true)
created=$("$PSQL" -X -At -d "$guard_db" -c "SELECT count(*) FROM pg_proc WHERE proname = 'hello'")
"$PSQL" -X -q -d postgres -c "DROP DATABASE $guard_db"
if [[ $guard_output != *'Use "CREATE EXTENSION quorvale_pg" to load this file.'* || $created != 0 ]]; then
  echo "install script guard: expected the CREATE EXTENSION notice and no functions, got:" >&2
  echo "$guard_output" >&2
  status=1
fi

# No backend may have died during the suite.
if show_backend_crashes; then
  echo "a backend crashed during the SQL tests" >&2
  status=1
fi
exit "$status"
