#!/usr/bin/env bash
# A throwaway sharded PostgreSQL 18: a coordinator and N shard servers, the
# built extension on each, joined by PostgreSQL's own sharding (a
# partitioned table whose partitions are postgres_fdw foreign tables).
#
#   shardbed.sh [--shards N] [testbed.sh options] -- COMMAND [ARGS...]
#
# and, from inside COMMAND:
#   shardbed.sh --shard K stop|start            stop (immediately) or start shard K
#   shardbed.sh --table NAME SHARDS KEY COLUMNS another sharded table, below
#
# testbed.sh starts the coordinator (options other than --shards go to it).
# Inside it, this script starts N shard servers (default 2) from the same
# private server tree, so with the same build of the extension installed,
# each with its own cluster and its own Unix socket folder inside the bed's
# folder (no TCP port). On every server it creates the extension in the
# database postgres; on the coordinator also postgres_fdw, a foreign server
# shardK per shard with OPTIONS (extensions 'quorvale_pg', async_capable
# 'true'), a user mapping for PUBLIC, and the sharded table
#
#   docs (id bigint NOT NULL, body text, wkb bytea, body_text text
#         GENERATED ALWAYS AS (rtf_to_text(body)) STORED) PARTITION BY HASH (id)
#
# A sharded table NAME over shards 1 to SHARDS is the table NAME_shardK
# (COLUMNS) on each of them and, on the coordinator, NAME (COLUMNS)
# partitioned by hash on KEY, whose partitions are the foreign tables
# NAME_shardK over those. Declared alike, a generated column is computed and
# stored by the shard. The shards' tables are named after their shard so
# that the remote SQL command that the coordinator quotes in an error's
# context says which shard failed.
#
# COMMAND runs with testbed.sh's variables (PGHOST and the others name the
# coordinator) and SHARD_COUNT, SHARD_HOSTS (the shards' socket folders,
# shard 1 first), SHARD_DIRS (their folders: data/, socket/, server.log)
# and SHARDBED (this script). Whatever way COMMAND ends, the shards are
# stopped, then testbed.sh stops the coordinator and removes the folder; the
# exit status is COMMAND's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/shardbed.sh"
source "$here/cluster_options.sh"

# The owner of a folder of the bed runs its servers.
as_owner_of() {
  local folder=$1
  shift
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "$(stat -c %U "$folder")" -- "$@"
  else
    "$@"
  fi
}

start_shard() {
  local dir=$1
  as_owner_of "$dir" "$PG_BINDIR/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "$(cluster_server_options "$dir/socket")" \
    start >/dev/null || { cat "$dir/server.log" >&2; return 1; }
}

stop_shard() {
  local dir=$1 mode=$2
  [[ -f $dir/data/postmaster.pid ]] || return 0
  as_owner_of "$dir" "$PG_BINDIR/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null
}

shard_dir() {
  local k=$1
  local dirs=(${SHARD_DIRS:?"shardbed.sh --shard: run it inside the bed"})
  [[ $k =~ ^[0-9]+$ && $k -ge 1 && $k -le ${#dirs[@]} ]] || { echo "shardbed.sh: no shard $k" >&2; exit 2; }
  echo "${dirs[$((k - 1))]}"
}

psql_on() {
  local host=$1
  shift
  "$PSQL" -X -q -v ON_ERROR_STOP=1 -h "$host" -d postgres "$@"
}

# NAME over shards 1 to COUNT, hash-partitioned on KEY: the table
# NAME_shardK (COLUMNS) on each shard, and on the coordinator NAME (COLUMNS)
# whose partitions are those tables.
create_sharded_table() {
  local name=$1 count=$2 key=$3 columns=$4
  local hosts=($SHARD_HOSTS)
  (( count >= 1 && count <= ${#hosts[@]} )) || { echo "shardbed.sh: no $count shards in this bed" >&2; exit 2; }
  for k in $(seq 1 "$count"); do
    psql_on "${hosts[$((k - 1))]}" -c "CREATE TABLE ${name}_shard$k ($columns)"
  done
  {
    echo "CREATE TABLE $name ($columns) PARTITION BY HASH ($key);"
    for k in $(seq 1 "$count"); do
      echo "CREATE FOREIGN TABLE ${name}_shard$k PARTITION OF $name
              FOR VALUES WITH (MODULUS $count, REMAINDER $((k - 1)))
              SERVER shard$k OPTIONS (table_name '${name}_shard$k');"
    done
  } | psql_on "$PGHOST"
}

# Inside testbed.sh: the shards, the schema, then COMMAND.
run_inside() {
  local count=$1
  shift
  local bed
  bed=$(dirname "$PGHOST")
  local dirs=() hosts=()
  for k in $(seq 1 "$count"); do
    dirs+=("$bed/shard$k")
    hosts+=("$bed/shard$k/socket")
  done
  export SHARD_COUNT=$count SHARD_DIRS="${dirs[*]}" SHARD_HOSTS="${hosts[*]}" SHARDBED=$self

  stop_all() {
    local status=$?
    trap - EXIT INT TERM
    for dir in "${dirs[@]}"; do
      stop_shard "$dir" immediate 2>/dev/null || true
    done
    exit "$status"
  }
  trap stop_all EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  # The clusters are created side by side.
  local pids=()
  for dir in "${dirs[@]}"; do
    mkdir -p "$dir/socket"
    if [[ $(id -u) -eq 0 ]]; then
      chown -R "$(stat -c %U "$PGHOST")" "$dir"
    fi
    chmod 0700 "$dir/socket"
    as_owner_of "$dir" "$PG_BINDIR/initdb" -D "$dir/data" "${cluster_initdb_options[@]}" >"$dir/initdb.log" 2>&1 &
    pids+=($!)
  done
  for index in "${!pids[@]}"; do
    wait "${pids[$index]}" || { cat "${dirs[$index]}/initdb.log" >&2; exit 1; }
  done
  for dir in "${dirs[@]}"; do
    start_shard "$dir"
  done

  for k in $(seq 1 "$count"); do
    psql_on "${hosts[$((k - 1))]}" -c "CREATE EXTENSION quorvale_pg"
  done
  {
    echo "CREATE EXTENSION IF NOT EXISTS quorvale_pg;"
    echo "CREATE EXTENSION postgres_fdw;"
    for k in $(seq 1 "$count"); do
      echo "CREATE SERVER shard$k FOREIGN DATA WRAPPER postgres_fdw
              OPTIONS (host '${hosts[$((k - 1))]}', port '5432', dbname 'postgres',
                       extensions 'quorvale_pg', async_capable 'true');"
      echo "CREATE USER MAPPING FOR PUBLIC SERVER shard$k OPTIONS (user 'postgres');"
    done
  } | psql_on "$PGHOST"
  # The coordinator computes body_text too when a row is inserted through
  # it, but postgres_fdw sends DEFAULT for a generated column: the shard
  # stores its own, and reads take the shard's.
  create_sharded_table docs "$count" id \
    "id bigint NOT NULL, body text, wkb bytea, body_text text GENERATED ALWAYS AS (rtf_to_text(body)) STORED"

  # In the foreground, as in testbed.sh: a Ctrl-C that COMMAND (psql, say)
  # handles itself does not end the bed.
  set +e
  "$@"
  local status=$?
  set -e
  exit "$status"
}

if [[ ${1:-} == --shard ]]; then
  [[ $# -eq 3 && ( $3 == stop || $3 == start ) ]] || { echo "usage: shardbed.sh --shard K stop|start" >&2; exit 2; }
  dir=$(shard_dir "$2")
  if [[ $3 == stop ]]; then stop_shard "$dir" immediate; else start_shard "$dir"; fi
  exit 0
fi
if [[ ${1:-} == --table ]]; then
  [[ $# -eq 5 ]] || { echo "usage: shardbed.sh --table NAME SHARDS KEY COLUMNS" >&2; exit 2; }
  create_sharded_table "$2" "$3" "$4" "$5"
  exit 0
fi
if [[ ${1:-} == --inside ]]; then
  count=$2
  shift 3
  run_inside "$count" "$@"
fi

shards=2
testbed_options=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --shards) shards=$2; shift 2 ;;
    --) shift; break ;;
    *) testbed_options+=("$1"); shift ;;
  esac
done
[[ $shards =~ ^[0-9]+$ && $shards -ge 1 && $# -gt 0 ]] \
  || { echo "usage: shardbed.sh [--shards N] [testbed.sh options] -- COMMAND..." >&2; exit 2; }
exec bash "$here/testbed.sh" "${testbed_options[@]}" -- bash "$self" --inside "$shards" -- "$@"
