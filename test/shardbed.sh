#!/usr/bin/env bash
# A throwaway sharded PostgreSQL 18: a coordinator and N shard servers, the
# built extension on each, joined by PostgreSQL's own sharding (a
# partitioned table whose partitions are postgres_fdw foreign tables).
#
#   shardbed.sh [--shards N] [testbed.sh options] -- COMMAND [ARGS...]
#   shardbed.sh --shard K stop|start        (from inside COMMAND)
#
# testbed.sh starts the coordinator (options other than --shards go to it).
# Inside it, this script starts N shard servers (default 2) from the same
# private server tree, so with the same build of the extension installed,
# each with its own cluster and its own Unix socket folder inside the bed's
# folder (no TCP port). On every server it creates the extension in the
# database postgres; on the coordinator also postgres_fdw, a foreign server
# shardK per shard with OPTIONS (extensions 'quorvale_pg', async_capable
# 'true'), a user mapping for PUBLIC, and
#
#   docs (id bigint, body text, wkb bytea, body_text text GENERATED ALWAYS
#         AS (rtf_to_text(body)) STORED) PARTITION BY HASH (id)
#
# whose partition docs_shardK is the table of that name on shard K, declared
# alike, so that each shard computes and stores body_text itself. The
# shards' tables are named after their shard so that the remote SQL command
# that the coordinator quotes in an error's context says which shard failed.
#
# COMMAND runs with testbed.sh's variables (PGHOST and the others name the
# coordinator) and SHARD_COUNT, SHARD_HOSTS (the shards' socket folders,
# shard 1 first) and SHARD_DIRS (their folders: data/, socket/,
# server.log). Whatever way COMMAND ends, the shards are stopped, then
# testbed.sh stops the coordinator and removes the folder; the exit status
# is COMMAND's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/shardbed.sh"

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
    -o "-c listen_addresses='' -c unix_socket_directories='$dir/socket' -c unix_socket_permissions=0700 -c fsync=off" \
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
  export SHARD_COUNT=$count SHARD_DIRS="${dirs[*]}" SHARD_HOSTS="${hosts[*]}"

  command_pid=""
  stop_all() {
    local status=$?
    trap - EXIT INT TERM
    [[ -n $command_pid ]] && kill -TERM "$command_pid" 2>/dev/null && wait "$command_pid" 2>/dev/null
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
    as_owner_of "$dir" "$PG_BINDIR/initdb" -D "$dir/data" --username=postgres --auth=trust \
      --encoding=UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 &
    pids+=($!)
  done
  for index in "${!pids[@]}"; do
    wait "${pids[$index]}" || { cat "${dirs[$index]}/initdb.log" >&2; exit 1; }
  done
  for dir in "${dirs[@]}"; do
    start_shard "$dir"
  done

  local psql=("$PSQL" -X -q -v ON_ERROR_STOP=1)
  for k in $(seq 1 "$count"); do
    "${psql[@]}" -h "${hosts[$((k - 1))]}" -d postgres <<SQL
CREATE EXTENSION quorvale_pg;
CREATE TABLE docs_shard$k (
    id bigint PRIMARY KEY,
    body text,
    wkb bytea,
    body_text text GENERATED ALWAYS AS (rtf_to_text(body)) STORED
);
SQL
  done
  {
    echo "CREATE EXTENSION IF NOT EXISTS quorvale_pg;"
    echo "CREATE EXTENSION postgres_fdw;"
    # The coordinator computes body_text too when a row is inserted through
    # it, but postgres_fdw sends DEFAULT for a generated column: the shard
    # stores its own, and reads take the shard's.
    echo "CREATE TABLE docs (id bigint NOT NULL, body text, wkb bytea,
            body_text text GENERATED ALWAYS AS (rtf_to_text(body)) STORED) PARTITION BY HASH (id);"
    for k in $(seq 1 "$count"); do
      echo "CREATE SERVER shard$k FOREIGN DATA WRAPPER postgres_fdw
              OPTIONS (host '${hosts[$((k - 1))]}', port '5432', dbname 'postgres',
                       extensions 'quorvale_pg', async_capable 'true');"
      echo "CREATE USER MAPPING FOR PUBLIC SERVER shard$k OPTIONS (user 'postgres');"
      echo "CREATE FOREIGN TABLE docs_shard$k PARTITION OF docs
              FOR VALUES WITH (MODULUS $count, REMAINDER $((k - 1)))
              SERVER shard$k OPTIONS (table_name 'docs_shard$k');"
    done
  } | "${psql[@]}"

  set +e
  "$@" &
  command_pid=$!
  wait "$command_pid"
  local status=$?
  command_pid=""
  set -e
  exit "$status"
}

if [[ ${1:-} == --shard ]]; then
  [[ $# -eq 3 && ( $3 == stop || $3 == start ) ]] || { echo "usage: shardbed.sh --shard K stop|start" >&2; exit 2; }
  dir=$(shard_dir "$2")
  if [[ $3 == stop ]]; then stop_shard "$dir" immediate; else start_shard "$dir"; fi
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
