# Sourced by the scripts that run inside testbed.sh.

# Prints the lines of the server log ($PG_SERVER_LOG) that show a backend
# that died: one killed by a signal or an exception, after which the
# postmaster ends every other backend. Succeeds when there is such a line.
show_backend_crashes() {
  grep -E "was terminated by (signal|exception)|terminating any other active server processes" "$PG_SERVER_LOG"
}
