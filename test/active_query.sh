# Sourced by the scripts that run inside testbed.sh.

# Prints the pid of the backend running a query that starts with $1, waiting
# up to 5 s for it to start; prints nothing when none did.
active_query_pid() {
  local prefix=$1 pid=""
  for _ in $(seq 1 500); do
    pid=$("$PSQL" -X -q -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND starts_with(query, \$q\$$prefix\$q\$)")
    [[ -n $pid ]] && break
    sleep 0.01
  done
  echo "$pid"
}
