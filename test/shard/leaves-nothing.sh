#!/usr/bin/env bash
# Runs COMMAND in a sharded bed, then checks that the bed left nothing
# behind: no process working in its folder or naming it, and no folder.
# With --interrupted, first a bed that is interrupted (SIGINT to its process
# group, as Ctrl-C sends it) once it is up is checked the same way.
#   leaves-nothing.sh [--interrupted] [shardbed.sh options] -- COMMAND...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
interrupted=""
if [[ ${1:-} == --interrupted ]]; then
  interrupted=yes
  shift
fi
bed_options=()
while [[ $# -gt 0 && $1 != -- ]]; do
  bed_options+=("$1")
  shift
done
shift
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT

# The bed's folder is written to the marker file as COMMAND starts.
record_folder='dirname "$PGHOST" >"$0"; exec "$@"'

left_behind() {
  local folder=$1 found=""
  [[ -n $folder ]] || { fail "the bed never said where it was"; return; }
  for proc in /proc/[0-9]*; do
    local cwd cmdline
    cwd=$(readlink "$proc/cwd" 2>/dev/null) || continue
    cmdline=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null) || continue
    if [[ $cwd == "$folder"* || $cmdline == *"$folder"* ]]; then
      found+="${proc#/proc/} $cmdline"$'\n'
    fi
  done
  [[ -z $found ]] || fail "processes left in $folder:"$'\n'"$found"
  [[ ! -e $folder ]] || fail "the bed's folder $folder is still there"
}

if [[ -n $interrupted ]]; then
  : >"$marker"
  # A command started with & ignores SIGINT; the bed is given it back, as
  # the foreground job of a terminal has it.
  setsid env --default-signal=INT bash "$here/../shardbed.sh" "${bed_options[@]}" -- bash -c "$record_folder" "$marker" sleep 600 &
  bed=$!
  for _ in $(seq 1 600); do
    [[ -s $marker ]] && break
    kill -0 "$bed" 2>/dev/null || break
    sleep 0.1
  done
  kill -INT -- "-$bed" 2>/dev/null || true
  bed_status=0
  wait "$bed" || bed_status=$?
  # A bed that cannot have its server (offline) says so and skips.
  (( bed_status == 77 )) && [[ ! -s $marker ]] && exit 77
  (( bed_status == 130 )) || fail "the interrupted bed ended with status $bed_status, not 130"
  left_behind "$(cat "$marker")"
  (( status == 0 )) && echo "ok: an interrupted bed left nothing behind"
fi

: >"$marker"
command_status=0
bash "$here/../shardbed.sh" "${bed_options[@]}" -- bash -c "$record_folder" "$marker" "$@" || command_status=$?
(( command_status == 77 )) && [[ ! -s $marker ]] && exit 77
left_behind "$(cat "$marker")"
(( status == 0 )) && echo "ok: the bed left nothing behind"
(( command_status == 0 )) || status=$command_status
exit "$status"
