#!/usr/bin/env bash
# Runs inside testbed.sh: every function whose run time grows with its input
# ends soon after a statement timeout or a pg_cancel_backend, with the
# server's cancel error; repeated cancels leave no memory behind in the
# backend; and interrupts that the server serves without an error (a
# configuration reload, a barrier) let a long conversion finish.
#
# Each case's input is stored before anything is timed, in a table whose
# column keeps it uncompressed (STORAGE EXTERNAL): reading it back is then a
# loop over its chunks that serves cancels itself, while decompressing it
# would be one call that serves none. So the timed statement is the
# function, and little else.
#
# "Soon" is a second of the function's own work plus the machine's delay in
# delivering a cancel, both taken from the same run. The machine's pace is
# the call's wall-clock time over the CPU time its backend had meanwhile (1
# on an idle machine, 3 where it shares a core with two busy processes; at
# most 4 is granted): a stretch of work between two checks for interrupts
# takes that much longer. The delay is a baseline: a built-in scan (LIKE)
# over the first megabyte of the same stored input, row after row, cancelled
# the same way at the same point of its run (signal delivery, scheduling,
# the error's way back). It reads a slice so that it does not grow with the
# input: LIKE over a whole value is one stretch without a check, 0.7 s at
# 1 GB, which would let a call of that input be late by as much. A call must
# end within a second times the pace plus three baselines; a reading above
# that is taken again, with a new baseline, before it counts as a fault.
# Every time is read from
# the server's clock: a latency is the time from a point the server reads
# before the cancel reaches the call (the statement's start plus its
# timeout, or the moment before pg_cancel_backend) to one it reads after
# the call ended, so it cannot be negative; a statement that was not
# cancelled gives no reading.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/active_query.sh"
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
status=0
readonly promise_ms=1000 baseline_multiple=3 max_pace=4

# add_case NAME INPUT QUERY: INPUT is an expression, stored as v of the
# table cancel_input; QUERY, the timed query over cancel_input, yields one
# row.
names=() inputs=() queries=()
add_case() { names+=("$1"); inputs+=("$2"); queries+=("$3"); }
wkb_64bf="wkb_header(false, 1, 16384, 2048) || '\\x0b3f71111111111111'::bytea || textsend(repeat(E'\\x3F\\x71\\x11\\x11\\x11\\x11\\x11\\x11', 16384 * 2048))"
add_case "convert_rtf1 control words" "repeat(repeat('\\b x\\b0 ', 1024), 40 * 1024)" \
  "SELECT count(convert_rtf1(v, 0)) FROM cancel_input"
add_case "convert_rtf1 one giant control word" "'\\' || repeat('w', 500000000)" \
  "SELECT count(convert_rtf1(v, 0)) FROM cancel_input"
add_case "rtf_info control words and fields" "'{\\rtf1 ' || repeat(repeat('\\b x\\b0 {\\field{\\*\\fldinst PAGE}}', 256), 32 * 1024)" \
  "SELECT count(rtf_info(v)) FROM cancel_input"
add_case "rtf_info a title of 50 million escapes" "'{\\rtf1{\\info{\\title ' || repeat('\\''01', 50000000) || '}}x}'" \
  "SELECT count(rtf_info(v)) FROM cancel_input"
add_case "rtf_info 4 million hyperlinks" "'{\\rtf1 ' || repeat('{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt y}}', 4000000) || '}'" \
  "SELECT count(rtf_info(v)) FROM cancel_input"
add_case "rtf_info a plain title of 200 MB" "'{\\rtf1{\\info{\\title ' || repeat('a', 200000000) || '}}x}'" \
  "SELECT count(rtf_info(v)) FROM cancel_input"
add_case "rtf_to_text accented text" "'{\\rtf1\\ansi ' || repeat(repeat('caf\\''e9 \\b x\\b0 ', 1024), 24 * 1024)" \
  "SELECT count(rtf_to_text(v, 0)) FROM cancel_input"
add_case "rtf_to_html marks and text" "'{\\rtf1 ' || repeat('{\\b x} y ', 24 * 1024 * 1024)" \
  "SELECT count(rtf_to_html(v)) FROM cancel_input"
add_case "rtf_to_html styled, sizes and text" "'{\\rtf1 ' || repeat('{\\fs30 x} y ', 8 * 1024 * 1024)" \
  "SELECT count(rtf_to_html(v, true)) FROM cancel_input"
add_case "rtf_to_html a picture of 400 MB in \\bin" "'{\\rtf1{\\pict\\jpegblip\\bin400000000 ' || repeat('x', 400000000) || '}}'" \
  "SELECT count(rtf_to_html(v)) FROM cancel_input"
add_case "make_raster big-endian 64BF" "$wkb_64bf" "SELECT count(make_raster(v)) FROM cancel_input"
add_case "raster_info big-endian 64BF" "$wkb_64bf" "SELECT count(raster_info(v)) FROM cancel_input"
add_case "raster_to_wkb in both byte orders" "make_raster($wkb_64bf)" \
  "SELECT count(raster_to_wkb(v, little_endian)) FROM cancel_input, (VALUES (true), (false)) AS o(little_endian)"
add_case "rtf_pictures one large hex picture" "'{\\rtf1{\\pict\\pngblip ' || repeat('0123456789abcdef', 12 * 1024 * 1024) || '}}'" \
  "SELECT count(*) FROM cancel_input, rtf_pictures(v)"
add_case "rtf_pictures a picture of 1 GB in \\bin" "'{\\rtf1{\\pict\\jpegblip\\bin1000000000 ' || repeat('x', 1000000000) || '}}'" \
  "SELECT count(*) FROM cancel_input, rtf_pictures(v)"
add_case "rtf_pictures many pictures" "'{\\rtf1 ' || repeat('{\\pict\\pngblip 0123456789abcdef}', 1024 * 1024) || '}'" \
  "SELECT count(*) FROM cancel_input, rtf_pictures(v)"
# A compressed body of 1 GB of RTF in 128 MB (compressed_rtf_functions.sql).
add_case "rtf_decompress 1 GB of RTF" "lzfu_run(15420)" \
  "SELECT count(rtf_decompress(v)) FROM cancel_input, generate_series(1, 3)"
add_case "raster_to_png three 8BUI bands" \
  "(SELECT wkb_header(true, 3, 8192, 4096) || '\\x0400'::bytea || p || '\\x0400'::bytea || p || '\\x0400'::bytea || p
    FROM (SELECT textsend(substr(repeat('0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY', 550100), 1, 8192 * 4096)) AS p) s)" \
  "SELECT count(raster_to_png(v)) FROM cancel_input"

psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE OR REPLACE FUNCTION backend_cpu_ms(pid int DEFAULT pg_backend_pid()) RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT (split_part(s, ' ', 12)::bigint + split_part(s, ' ', 13)::bigint) * 1000 / $(getconf CLK_TCK)
             FROM (SELECT substring(pg_read_file('/proc/' || pid || '/stat') FROM '\) (.*)') AS s) AS stat \$\$" \
     -c "CREATE OR REPLACE FUNCTION backend_heap_kb() RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM 'RssAnon:\s*(\d+)')::bigint \$\$" \
     -f "$here/wkb_functions.sql" -f "$here/compressed_rtf_functions.sql" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The server's clock in whole milliseconds, as SQL.
readonly server_ms="floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint"

case_fault() {
  echo "FAIL [$1]: $2" >&2
  status=1
}

store_input() {
  psql -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS cancel_input" \
       -c "CREATE UNLOGGED TABLE cancel_input AS SELECT $1 AS v WITH NO DATA" \
       -c "ALTER TABLE cancel_input ALTER COLUMN v SET STORAGE EXTERNAL" \
       -c "INSERT INTO cancel_input SELECT $1"
}

# The server's time for QUERY, in ms.
run_ms() {
  local output
  output=$(psql -At -c "SELECT $server_ms" -c "$1" -c "SELECT $server_ms") || return 1
  local times=($output)
  echo $(( times[2] - times[0] ))
}

# cancel_ms QUERY DELAY_MS: runs QUERY in a session of its own, has another
# session call pg_cancel_backend DELAY_MS after the statement's start, and
# prints the ms from just before the cancel to the end of the call and the
# machine's pace until the cancel; prints "miss" when the call was not
# cancelled (it ended before the cancel, or the cancel reached the next
# statement).
cancel_ms() {
  local query=$1 delay_ms=$2 tag="cancel-$RANDOM$RANDOM"
  local script=$scratch/worker.sql output=$scratch/worker.out worker pid cancelled_at
  printf '%s\n' "/* $tag */ $query;" "SELECT 'ended ' || $server_ms || ' ' || :'SQLSTATE';" >"$script"
  "$PSQL" -X -At -f "$script" >"$output" 2>&1 &
  worker=$!
  pid=$(active_query_pid "/* $tag */")
  if [[ -z $pid ]]; then
    wait "$worker" || true
    echo miss
    return
  fi
  local cancelled_at ran_ms cpu_ms
  IFS='|' read -r cancelled_at ran_ms cpu_ms _ < <(
    psql -At -c "SELECT pg_sleep(greatest(0, $delay_ms / 1000.0 - extract(epoch FROM clock_timestamp() - query_start)))
                 FROM pg_stat_activity WHERE pid = $pid" \
             -c "SELECT $server_ms, floor(extract(epoch FROM clock_timestamp() - query_start) * 1000)::bigint,
                        backend_cpu_ms(pid), pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid = $pid" | grep '|' ||
    echo "|||")
  wait "$worker" || true
  local ended state
  read -r _ ended state < <(grep '^ended ' "$output" || echo "- - -")
  if [[ $state == 57014 && -n $cancelled_at ]] && grep -q "canceling statement due to user request" "$output"; then
    echo "$(( ended - cancelled_at )) $(pace "$ran_ms" "$cpu_ms")"
  else
    echo miss
  fi
}

# The baseline of a case: a LIKE scan repeated over the first megabyte of
# its stored input (read alone: the column is not compressed), which serves
# cancels between rows, cancelled at DELAY_MS.
baseline_ms() {
  local delay_ms=$1 pattern="('%' || g || 'zq%')" reading
  [[ $(psql -At -c "SELECT pg_typeof(v) FROM cancel_input") == bytea ]] && pattern="convert_to($pattern, 'UTF8')"
  for _ in 1 2; do
    reading=$(cancel_ms "SELECT count(*) FROM generate_series(1, 1000000) AS g, cancel_input
                         WHERE substr(v, 1, 1048576) LIKE $pattern" "$delay_ms")
    [[ $reading == miss ]] || break
  done
  echo "${reading%% *}"
}

# pace WALL_MS CPU_MS: the machine's pace over a run, between 1 and max_pace.
pace() {
  awk -v wall="$1" -v cpu="$2" -v most="$max_pace" \
    'BEGIN { p = cpu > 0 ? wall / cpu : most; printf "%.2f", p < 1 ? 1 : (p > most ? most : p) }'
}
# allowed_ms BASELINE_MS PACE
allowed_ms() {
  awk -v base="$1" -v pace="$2" -v promise="$promise_ms" -v multiple="$baseline_multiple" \
    'BEGIN { printf "%d", promise * pace + multiple * base }'
}
ratio() { awk -v late="$1" -v base="$2" 'BEGIN { printf "%.1f", late / (base > 0 ? base : 1) }'; }

# timeout_readings QUERY TIMEOUT_MS...: one session, one statement timeout
# per TIMEOUT_MS, the backend's resident memory before and after; prints
# "rss KB", then per timeout that cancelled the call "late TIMEOUT_MS MS
# WALL_MS CPU_MS" and "rss KB" after it.
timeout_readings() {
  local query=$1
  shift
  {
    echo "SELECT 'rss ' || backend_heap_kb();"
    for timeout_ms in "$@"; do
      echo "SET statement_timeout = $timeout_ms;"
      echo "SELECT 'started ' || $server_ms || ' ' || backend_cpu_ms();"
      echo "$query;"
      echo "SELECT 'ended ' || $server_ms || ' ' || :'SQLSTATE' || ' $timeout_ms ' || backend_cpu_ms();"
      echo "RESET statement_timeout;"
      echo "SELECT 'rss ' || backend_heap_kb();"
    done
  } >"$scratch/timeouts.sql"
  "$PSQL" -X -At -f "$scratch/timeouts.sql" 2>/dev/null | awk '
    /^rss / { print }
    /^started / { started = $2; cpu = $3 }
    /^ended / && $3 == "57014" { print "late " $4 " " ($2 - started - $4) " " ($2 - started) " " ($5 - cpu) }'
}

# check_reading NAME WHAT LATE BASELINE PACE: prints the reading; returns 1
# when it is over the bound.
check_reading() {
  local name=$1 what=$2 late=$3 base=$4 pace=$5
  allowed=$(allowed_ms "$base" "$pace")
  echo "$what: ended ${late} ms after it (baseline ${base} ms, ratio $(ratio "$late" "$base"); pace $pace, allowed ${allowed} ms)"
  if (( late < 0 )); then
    case_fault "$name" "$what: a negative latency, ${late} ms: the clock readings are wrong"
    return 0
  fi
  (( late <= allowed ))
}

# The input cancel_input holds: a case of the same input as the one before
# reads it again.
stored_input=""

run_case() {
  local name=$1 input=$2 query=$3 full_ms half_ms base
  echo "== $name"
  if [[ $input != "$stored_input" ]]; then
    stored_input=""
    if ! store_input "$input" >/dev/null; then
      case_fault "$name" "storing the input failed"
      return
    fi
    stored_input=$input
  fi
  if ! full_ms=$(run_ms "$query"); then
    case_fault "$name" "the query failed on its own"
    return
  fi
  half_ms=$(( full_ms / 2 ))
  base=$(baseline_ms "$half_ms")
  echo "the input is $(psql -At -c "SELECT pg_size_pretty(octet_length(v)::bigint) FROM cancel_input")," \
       "the whole query takes ${full_ms} ms; the baseline (a LIKE scan cancelled after ${half_ms} ms) ${base} ms"
  [[ $base != miss ]] || { case_fault "$name" "the baseline scan could not be cancelled"; return; }

  # Five statement timeouts in one backend, at 5/6 down to 1/6 of the
  # query's run. What a call frees, the allocator may keep for reuse (the
  # first and longest call leaves the most kept), but a later call reuses it:
  # memory lost by each cancelled call shows as growth from the first cancel
  # to the last, while what the allocator keeps does not add up.
  local timeouts=() rss=() cancelled=0 timeout_ms kind value wall cpu late allowed
  local -A late_at=() pace_at=()
  for sixth in 5 4 3 2 1; do
    timeouts+=($(( full_ms * sixth / 6 )))
  done
  while read -r kind timeout_ms value wall cpu; do
    case $kind in
      rss) rss+=("$timeout_ms") ;;
      late) late_at[$timeout_ms]=$value pace_at[$timeout_ms]=$(pace "$wall" "$cpu") ;;
    esac
  done < <(timeout_readings "$query" "${timeouts[@]}")
  for timeout_ms in "${timeouts[@]}"; do
    local what="statement timeout at ${timeout_ms} ms"
    if [[ -z ${late_at[$timeout_ms]:-} ]]; then
      echo "$what: the query ended first"
      continue
    fi
    cancelled=$((cancelled + 1))
    check_reading "$name" "$what" "${late_at[$timeout_ms]}" "$base" "${pace_at[$timeout_ms]}" && continue
    # Once more, against a new baseline.
    base=$(baseline_ms "$half_ms")
    if [[ $base == miss ]] || ! read -r _ _ value wall cpu < <(timeout_readings "$query" "$timeout_ms" | grep '^late '); then
      echo "$what, again: the query ended first"
    elif ! check_reading "$name" "$what, again" "$value" "$base" "$(pace "$wall" "$cpu")"; then
      case_fault "$name" "the query outlived its timeout by ${value} ms, over ${allowed} ms"
    fi
  done
  # A run of this machine can be quicker than the one measured: the latest
  # timeouts may then find the query done, but most must not.
  (( cancelled >= 3 )) || case_fault "$name" "expected at least 3 of 5 statement timeouts, got $cancelled"
  echo "backend memory: ${rss[0]} kB before the calls, ${rss[1]} kB after the first cancel, ${rss[-1]} kB after the last"
  (( rss[-1] < rss[1] + 64 * 1024 )) || case_fault "$name" "the cancelled calls left memory behind"

  # pg_cancel_backend from another session, halfway through the query; a
  # query that ended first is cancelled earlier.
  late=""
  local delay_ms=$half_ms reading
  for attempt in 1 2 3; do
    reading=$(cancel_ms "$query" "$delay_ms")
    late=${reading%% *}
    if [[ $late == miss ]]; then
      delay_ms=$(( delay_ms / 2 ))
      continue
    fi
    check_reading "$name" "pg_cancel_backend after ${delay_ms} ms" "$late" "$base" "${reading#* }" && break
    (( attempt < 3 )) || { case_fault "$name" "the query outlived the cancel by ${late} ms, over ${allowed} ms"; break; }
    base=$(baseline_ms "$delay_ms")
    [[ $base != miss ]] || { case_fault "$name" "the baseline scan could not be cancelled"; break; }
  done
  [[ $late != miss ]] || case_fault "$name" "pg_cancel_backend did not cancel the query"
}

for i in "${!names[@]}"; do
  run_case "${names[i]}" "${inputs[i]}" "${queries[i]}"
done
psql -c "DROP TABLE IF EXISTS cancel_input"

# Interrupts served without an error: a reload and a barrier (dropping a
# database makes every backend absorb one) every 100 ms from another
# session. The conversion takes over a second; it must finish with the
# text an undisturbed one gives, well within its timeout.
echo "== convert_rtf1 while other sessions reload the configuration and drop databases"
served_query="SET statement_timeout = '20s'; SELECT octet_length(t), md5(t) = md5(repeat('x', 20000000)) FROM (SELECT convert_rtf1(repeat('\\b x\\b0 ', 20000000))::text AS t) s"
stop_file=$scratch/stop
(
  while [[ ! -e $stop_file ]]; do
    psql -c "SELECT pg_reload_conf()" -c "CREATE DATABASE quorvale_barrier" -c "DROP DATABASE quorvale_barrier" \
      >/dev/null 2>&1 || true
    sleep 0.1
  done
) &
disturber=$!
served=$(psql -At -c "$served_query" 2>&1 || true)
touch "$stop_file"
wait "$disturber" || true
echo "the conversion gave '$served'"
[[ $served == "20000000|t" ]] || { echo "FAIL: served interrupts changed or stopped the conversion: $served" >&2; status=1; }
exit "$status"
