#!/usr/bin/env bash
# The pg_regress suites of test/sql, then the checks that need a shell
# rather than SQL, against a server with the extension installed: the
# throwaway server of testbed.sh (ctest's sql_regress), or the user's own
# (the installcheck target).
#   run-regress.sh OUTPUT_DIR [TEST...]
#
# The server is the one the libpq variables name (PGHOST, PGPORT, PGUSER);
# PGDATABASE (default postgres) is the database connected to for creating
# and dropping the scratch ones. The suites run in the database
# quorvale_regression, which pg_regress creates (dropping one left behind,
# as `make installcheck` does with contrib_regression), and which is dropped
# at the end; suites may create and drop further quorvale_* databases.
#
# pg_regress is $PG_REGRESS, else the one of $PG_CONFIG's server (its pgxs
# folder); psql is $PSQL, else the one in $PG_CONFIG's bin folder, else the
# one on PATH. With PG_SERVER_LOG naming the server's log, a backend crash
# during the run fails it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/server_log.sh"
out=${1:?usage: run-regress.sh OUTPUT_DIR [TEST...]}
shift
mkdir -p "$out"
out=$(cd "$out" && pwd)

pg_config=${PG_CONFIG:-}
if [[ -z ${PG_REGRESS:-} ]]; then
  [[ -n $pg_config ]] || {
    echo "run-regress.sh: no pg_regress: configure with -DPG_CONFIG=/path/to/pg_config of the server (or set PG_REGRESS)" >&2
    exit 2
  }
  PG_REGRESS="$("$pg_config" --pkglibdir)/pgxs/src/test/regress/pg_regress"
  [[ -x $PG_REGRESS ]] || {
    echo "run-regress.sh: $PG_REGRESS missing: install the server's PGXS (Debian: postgresql-client-18)" >&2
    exit 2
  }
fi
if [[ -z ${PSQL:-} ]]; then
  if [[ -n $pg_config && -x $("$pg_config" --bindir)/psql ]]; then
    PSQL="$("$pg_config" --bindir)/psql"
  else
    PSQL=$(command -v psql) || { echo "run-regress.sh: no psql (set PSQL)" >&2; exit 2; }
  fi
fi
admin_db=${PGDATABASE:-postgres}
regress_db=quorvale_regression

# The suites test this source's version: say so plainly when the server has
# no quorvale_pg or another version of it installed.
wanted=$(sed -n -E "s/^default_version = '(.*)'$/\1/p" "$here/../sql/quorvale_pg.control")
offered=$("$PSQL" -X -At -d "$admin_db" -c "SELECT default_version FROM pg_available_extensions WHERE name = 'quorvale_pg'")
if [[ $offered != "$wanted" ]]; then
  echo "run-regress.sh: the server offers quorvale_pg ${offered:-(none)}, this source is $wanted:" \
       "install the build into the server first (cmake --install BUILD_DIR)" >&2
  exit 2
fi

# rtf_to_text's suite checks an index with contrib amcheck where the server
# has it (Debian's postgresql-18 includes it).
if [[ $("$PSQL" -X -At -d "$admin_db" -c "SELECT count(*) FROM pg_available_extensions WHERE name = 'amcheck'") != 1 ]]; then
  echo "run-regress.sh: NOTICE: the server has no contrib amcheck: rtf_to_text's index is not checked against its table" >&2
fi

if [[ $# -eq 0 ]]; then
  set -- $(cd "$here/sql" && ls *.sql | sed 's/\.sql$//' | sort)
fi

status=0
# The suites include shared SQL from this folder. UTF-8 and the C locale
# whatever the server's defaults, so that the expected output holds on any
# server.
cd "$here"
"$PG_REGRESS" --bindir="$(dirname "$PSQL")" --inputdir="$here" --outputdir="$out" \
  --encoding=UTF8 --no-locale --dbname="$regress_db" "$@" || status=$?
if [[ $status -ne 0 && -f $out/regression.diffs ]]; then
  cat "$out/regression.diffs"
fi

# Sourcing the install script in psql must stop at its guard and create nothing.
guard_db=quorvale_guard
"$PSQL" -X -q -d "$admin_db" -c "SET client_min_messages = warning" \
  -c "DROP DATABASE IF EXISTS $guard_db" -c "CREATE DATABASE $guard_db"
guard_output=$("$PSQL" -X -d "$guard_db" -f "$here/../sql/quorvale_pg--1.0.sql" 2>&1 || true)
created=$("$PSQL" -X -At -d "$guard_db" -c "SELECT count(*) FROM pg_proc WHERE proname = 'hello'")
"$PSQL" -X -q -d "$admin_db" -c "DROP DATABASE $guard_db" -c "DROP DATABASE IF EXISTS $regress_db"
if [[ $guard_output != *'Use "CREATE EXTENSION quorvale_pg" to load this file.'* || $created != 0 ]]; then
  echo "install script guard: expected the CREATE EXTENSION notice and no functions, got:" >&2
  echo "$guard_output" >&2
  status=1
fi

# No backend may have died during the suite.
if [[ -n ${PG_SERVER_LOG:-} ]] && show_backend_crashes; then
  echo "a backend crashed during the SQL tests" >&2
  status=1
fi
exit "$status"
