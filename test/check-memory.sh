#!/usr/bin/env bash
# Runs inside testbed.sh: the memory a convert_rtf1 call takes, whatever the
# document's shape, stays below four times the document plus a few MB (the
# document itself included).
#
# Each case runs in a fresh backend: the peak resident size (VmHWM) after a
# small warm-up call is the baseline, and the peak after the call less that
# baseline is the call's peak. The document is built inside the query by one
# repeat(), so it is held once; random() keeps the planner from folding the
# call into a constant, which would copy the result once more. (A cast of
# the result to text, through the output and input functions, takes two
# more copies of the text.)
set -euo pipefail
psql() { "$PSQL" -X -q -v ON_ERROR_STOP=1 "$@"; }
status=0
slack_kb=$(( 8 * 1024 ))

psql -c "CREATE EXTENSION IF NOT EXISTS quorvale_pg" \
     -c "CREATE OR REPLACE FUNCTION backend_status_kb(field text) RETURNS bigint LANGUAGE sql AS
         \$\$ SELECT substring(pg_read_file('/proc/self/status') FROM field || ':\s*(\d+)')::bigint \$\$"

# The SQLSTATE of a failed statement, or its result: one line either way.
run_sql() { "$PSQL" -X -q -At -v VERBOSITY=sqlstate "$@" 2>&1 | sed 's/^ERROR:  //'; }

# name | unit repeated | count. The document is repeat(unit, count). A
# failing document becomes the error message, which the server's error
# machinery copies on its own; the converter holds nothing by then.
cases=(
  "open braces (fails: groups open)|{|100000000"
  "balanced braces, deepest first|{{{{}}}}|12500000"
  "alternating group frames (fails: groups open)|{{\\''4|25000000"
  "control words|\\b x\\b0 |12500000"
  "plain text|abcdefgh|12500000"
  "hex escapes|\\''e9|25000000"
)
printf '%-48s %10s %12s %10s %10s\n' case "input MB" "peak MB" "peak/n" result
for entry in "${cases[@]}"; do
  IFS='|' read -r name unit count <<<"$entry"
  output=$(run_sql -c "SELECT octet_length(convert_rtf1('{x}')::text)" -c "SELECT backend_status_kb('VmHWM')" \
                   -c "SELECT convert_rtf1(repeat('$unit', $count + (random() > 2)::int), 0) IS NOT NULL" \
                   -c "SELECT backend_status_kb('VmHWM')" -c "SELECT octet_length(repeat('$unit', $count))")
  mapfile -t values <<<"$output"
  before=${values[1]} result=${values[2]} after=${values[3]} bytes=${values[4]}
  peak_kb=$(( after - before ))
  printf '%-48s %10.1f %12.1f %10.2f %10s\n' "$name" "$(bc -l <<<"$bytes / 1048576")" "$(bc -l <<<"$peak_kb / 1024")" \
    "$(bc -l <<<"$peak_kb * 1024 / $bytes")" "$result"
  (( peak_kb * 1024 < 4 * bytes + slack_kb * 1024 )) || { echo "FAIL: $name peaked above 4n + 8 MB" >&2; status=1; }
done

# The extractors take a document with its header: "{\rtf1 " || repeat(unit,
# count), which the query holds twice (the repeat() result and the joined
# copy), 2n in all. Each bound is those two copies and what the function's
# code holds at most, plus the slack:
# - rtf_to_text: its output buffer, min(3n + 4, 1 GB): 5n.
# - rtf_info: the text of one group (3 bytes per input byte at most) and
#   the converter's copy and output area (2n), with no info texts or links
#   in these documents: 7n.
# - rtf_to_html: the HTML being written and the result, each at most 16
#   bytes per input byte + 4 KiB: 2n + 2 (16n + 4 KiB). The measured peak is
#   printed against the output too (about twice the output is expected).
# The styled rendering (arguments ", true") has the same bounds: its CSS is
# part of the HTML, and what it keeps of tables and styles is bounded.
# function | name | unit repeated | count | bound in n | further arguments
extractor_cases=(
  "rtf_to_text|deepest nesting first|{{{{}}}}|12500000|5|"
  "rtf_to_text|accented text and marks|caf\\''e9 \\b x\\b0 |6000000|5|"
  "rtf_info|deepest nesting first|{{{{}}}}|12500000|7|"
  "rtf_info|control words and fields|\\b x\\b0 {\\field{\\*\\fldinst PAGE}}|2500000|7|"
  "rtf_to_html|a mark change per character|{\\b x}{\\i y}|8000000|34|"
  "rtf_to_html|nested groups, a mark change in each|{{{\\b x}{\\i y}}}|6000000|34|"
  "rtf_to_html|styled, a look change per character|{\\fs30\\caps x}{\\ulwave y}|3000000|34|, true"
  "rtf_to_html|styled, a paragraph look per character|\\pard\\li720\\sb60 x\\par |3000000|34|, true"
)
printf '\n%-12s %-36s %10s %10s %10s %12s\n' function case "input MB" "peak MB" "peak/n" "output MB"
for entry in "${extractor_cases[@]}"; do
  IFS='|' read -r function name unit count factor arguments <<<"$entry"
  document="'{\\rtf1 ' || repeat('$unit', $count + (random() > 2)::int)"
  output=$(run_sql -c "SELECT $function('{\\rtf1 x}') IS NOT NULL" -c "SELECT backend_status_kb('VmHWM')" \
                   -c "SELECT $function($document$arguments) IS NOT NULL" \
                   -c "SELECT backend_status_kb('VmHWM')" -c "SELECT octet_length(repeat('$unit', $count)) + 7" \
                   -c "SELECT octet_length($function($document$arguments)::text)")
  mapfile -t values <<<"$output"
  before=${values[1]} result=${values[2]} after=${values[3]} bytes=${values[4]} output_bytes=${values[5]}
  peak_kb=$(( after - before ))
  printf '%-12s %-36s %10.1f %12.1f %10.2f %12.1f\n' "$function" "$name" "$(bc -l <<<"$bytes / 1048576")" \
    "$(bc -l <<<"$peak_kb / 1024")" "$(bc -l <<<"$peak_kb * 1024 / $bytes")" "$(bc -l <<<"$output_bytes / 1048576")"
  [[ $result == t ]] || { echo "FAIL: $function $name gave '$result'" >&2; status=1; }
  (( peak_kb * 1024 < factor * bytes + slack_kb * 1024 )) \
    || { echo "FAIL: $function $name peaked above ${factor}n + 8 MB" >&2; status=1; }
done

# rtf_to_html on the shapes that grow its own structures: a table's cells
# and rows (one row that never ends, rows of a table that never ends,
# nested and deeply nested cells, merges), footnotes, links, pictures and
# the tables a document declares, each of about 60 MB. The document is
# stored first, uncompressed, so that the measured call holds it once
# (detoasted, no compressed copy beside it), in a backend of its own. The
# shared buffers it is read through count in the backend's peak too but are
# not the call's: the peak counted is the call's less that of reading the
# document (md5) in another fresh backend, plus the document once. The
# promise: the document, the HTML being written and the result, about
# twice the output; the bound is n + 2.5 × output + n/2 (what the writer
# keeps of a table that writes little, such as rows that only continue a
# merge, and the tables a document declares: lists, list overrides, fonts,
# colours, styles) + 8 MB.
# A # in the unit is the unit's number, 1 to count, so that each declares
# an entry of its own.
# name | before the repeated unit | unit | count | after it | further arguments
html_cases=(
  "a row of cells that never ends|\\trowd\\cellx100\\pard\\intbl |abc\\cell |6700000|}"
  "closed rows of a table that never ends||\\trowd\\cellx100\\pard\\intbl abc\\cell\\row |1500000|"
  "nested cells (\\itap2)|\\pard\\intbl\\itap2 |abc\\nestcell |4600000|}"
  "cells sixteen tables deep|\\pard\\intbl\\itap16 |abc\\nestcell |4600000|}"
  "small nested tables in one cell||\\pard\\intbl\\itap2 x\\nestcell\\nestrow\\pard\\intbl\\itap1 y\\cell |1100000|"
  "empty cells past the row's definition|\\trowd\\cellx100\\pard\\intbl |\\cell |10000000|}"
  "rows continuing a vertical merge, filled|\\trowd\\clvmgf\\cellx100\\pard\\intbl a\\cell\\row\\trowd\\clvmrg\\cellx100 |\\pard\\intbl b\\cell\\row |2800000|}"
  "a row of horizontally merged cells|\\trowd\\clmgf\\cellx100\\pard\\intbl a\\cell |\\clmrg\\cellx100 x\\cell |2600000|\\row}"
  "cell definitions that no row takes|\\trowd|\\cellx1|10000000|}"
  "styled, cell definitions that no row takes|\\trowd|\\cellx1|10000000|}|, true"
  "footnotes||x{\\footnote y}|4300000|"
  "hyperlinks||{\\field{\\*\\fldinst HYPERLINK \"http://e.org/a\"}{\\fldrslt x}}|1100000|"
  "field words in one group||\\field |8000000|"
  "a picture in hex|{\\pict\\pngblip |89504e47|7500000|}}"
  "a picture in one \\bin run|{\\pict\\jpegblip\\bin60000000 |x|60000000|}}"
  "small pictures||{\\pict\\pngblip 89504e47}|2600000|"
  "\\ls words in a list override|{\\*\\listoverridetable{\\listoverride\\listid1|\\ls#|6000000|}}"
  "list overrides|{\\*\\listoverridetable|{\\listoverride\\listid1\\ls#}|2000000|}"
  "\\listid words in a list|{\\*\\listtable{\\list|\\listid#|5000000|}}"
  "lists|{\\*\\listtable|{\\list{\\listlevel\\levelnfc0}\\listid#}|2000000|}"
  "styled, \\ls words in a list override|{\\*\\listoverridetable{\\listoverride\\listid1|\\ls#|6000000|}}|, true"
  "styled, list overrides|{\\*\\listoverridetable|{\\listoverride\\listid1\\ls#}|2000000|}|, true"
  "styled, \\listid words in a list|{\\*\\listtable{\\list|\\listid#|5000000|}}|, true"
  "styled, lists|{\\*\\listtable|{\\list{\\listlevel\\levelnfc0}\\listid#}|2000000|}|, true"
  "fonts|{\\fonttbl|{\\f#\\fswiss Arial;}|3000000|}"
  "styles|{\\stylesheet|{\\s#\\sbasedon0\\b\\fs30 heading 1;}|2000000|}"
  "styled, fonts|{\\fonttbl|{\\f#\\fswiss Arial;}|3000000|}|, true"
  "styled, colours|{\\colortbl;|\\red1\\green2\\blue3;|4000000|}|, true"
  "styled, styles|{\\stylesheet|{\\s#\\sbasedon0\\b\\fs30 heading 1;}|2000000|}|, true"
)
printf '\n%-44s %10s %10s %10s %8s %12s\n' "rtf_to_html case" "input MB" "output MB" "peak MB" "peak/n" "(peak-n)/out"
for entry in "${html_cases[@]}"; do
  IFS='|' read -r name prefix unit count suffix arguments <<<"$entry"
  units="repeat('$unit', $count)"
  [[ $unit == *'#'* ]] && units="(SELECT string_agg(replace('$unit', '#', i::text), '') FROM generate_series(1, $count) AS i)"
  psql -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS html_memory_document" \
       -c "CREATE TABLE html_memory_document (document text STORAGE EXTERNAL)" \
       -c "INSERT INTO html_memory_document SELECT '{\\rtf1 $prefix' || $units || '$suffix'"
  mapfile -t reading < <(run_sql -c "SELECT rtf_to_html('{\\rtf1 x}'$arguments) IS NOT NULL" \
                                 -c "SELECT backend_status_kb('VmHWM')" \
                                 -c "SELECT md5(document) IS NOT NULL FROM html_memory_document" \
                                 -c "SELECT backend_status_kb('VmHWM')")
  output=$(run_sql -c "SELECT rtf_to_html('{\\rtf1 x}'$arguments) IS NOT NULL" -c "SELECT backend_status_kb('VmHWM')" \
                   -c "SELECT octet_length(rtf_to_html(document$arguments)) FROM html_memory_document" \
                   -c "SELECT backend_status_kb('VmHWM')" -c "SELECT octet_length(document) FROM html_memory_document")
  mapfile -t values <<<"$output"
  before=${values[1]} output_bytes=${values[2]} after=${values[3]} bytes=${values[4]}
  [[ $output_bytes =~ ^[0-9]+$ ]] || { echo "FAIL: rtf_to_html $name gave '$output_bytes'" >&2; status=1; continue; }
  peak=$(( (after - before - (reading[3] - reading[1])) * 1024 + bytes ))
  printf '%-44s %10.1f %10.1f %10.1f %8.2f %12.2f\n' "$name" "$(bc -l <<<"$bytes / 1048576")" \
    "$(bc -l <<<"$output_bytes / 1048576")" "$(bc -l <<<"$peak / 1048576")" "$(bc -l <<<"$peak / $bytes")" \
    "$(bc -l <<<"($peak - $bytes) / ($output_bytes + 1)")"
  (( 2 * peak < 3 * bytes + 5 * output_bytes + 2 * slack_kb * 1024 )) \
    || { echo "FAIL: rtf_to_html $name peaked above n + 2.5 x output + n/2 + 8 MB" >&2; status=1; }
done
psql -c "DROP TABLE html_memory_document"

# rtf_pictures holds the document twice (as above), one picture's data (in
# a vector up to twice as large as the data), the data as a value and the
# row the tuplestore forms of it, and the rows it keeps in memory: up to
# work_mem (4 MB here) and the document's size, the rest spilled. A hex
# picture is half its digits: 4.5n at most for one picture that is the whole
# document, 3n and work_mem for many small ones.
# name | unit repeated | count | bound in tenths of n
picture_cases=(
  "one hex picture of the whole document|0123456789abcdef|6000000|45"
  "a small picture every 33 bytes|{\\pict\\pngblip 0102030405060708}|3000000|33"
)
printf '\n%-12s %-40s %10s %10s %10s %10s\n' function case "input MB" "peak MB" "peak/n" pictures
for entry in "${picture_cases[@]}"; do
  IFS='|' read -r name unit count tenths <<<"$entry"
  if [[ $unit == 0123* ]]; then prefix="{\\rtf1{\\pict\\pngblip "; else prefix="{\\rtf1 "; fi
  document="'$prefix' || repeat('$unit', $count + (random() > 2)::int)"
  output=$(run_sql -c "SET work_mem = '4MB'" -c "SELECT count(*) FROM rtf_pictures('{\\rtf1 x}')" \
                   -c "SELECT backend_status_kb('VmHWM')" -c "SELECT count(*) FROM rtf_pictures($document)" \
                   -c "SELECT backend_status_kb('VmHWM')" -c "SELECT octet_length(repeat('$unit', $count)) + 7")
  mapfile -t values <<<"$output"
  before=${values[1]} result=${values[2]} after=${values[3]} bytes=${values[4]}
  peak_kb=$(( after - before ))
  printf '%-12s %-40s %10.1f %10.1f %10.2f %10s\n' rtf_pictures "$name" "$(bc -l <<<"$bytes / 1048576")" \
    "$(bc -l <<<"$peak_kb / 1024")" "$(bc -l <<<"$peak_kb * 1024 / $bytes")" "$result"
  [[ $result =~ ^[0-9]+$ && $result -ge 1 ]] || { echo "FAIL: rtf_pictures $name gave '$result'" >&2; status=1; }
  (( peak_kb * 1024 * 10 < tenths * bytes + slack_kb * 1024 * 10 )) \
    || { echo "FAIL: rtf_pictures $name peaked above $tenths/10 n + 8 MB" >&2; status=1; }
done

# raster_to_png's own share: the backend's peak with the call less its
# peak building the same WKB in a fresh backend. The call holds the pixels
# copied out of the WKB and the PNG, whose buffer has room for the most
# deflate can make but touches only what it writes: noise compresses to
# about its own size, 2n and a few rows.
# A megabyte of noise repeated: deflate looks back 32 KB only.
wkb="wkb_header(true, 1, 8192, 8192) || '\\x0400'::bytea || (SELECT decode(repeat(string_agg(md5(i::text), ''), 64), 'hex') FROM generate_series(1, 65536) AS i)"
png_peak() {
  run_sql -f "$(dirname "${BASH_SOURCE[0]}")/wkb_functions.sql" -c "SELECT backend_status_kb('VmHWM')" \
          -c "SELECT octet_length($1)" -c "SELECT backend_status_kb('VmHWM')" | grep -E '^[0-9]+$'
}
mapfile -t building < <(png_peak "$wkb")
mapfile -t drawing < <(png_peak "raster_to_png($wkb)")
bytes=$(( 8192 * 8192 + 63 ))
peak_kb=$(( drawing[2] - drawing[0] - (building[2] - building[0]) ))
printf '\n%-12s %-40s %10.1f %10.1f %10.2f %10.1f\n' raster_to_png "8BUI noise, 8192 x 8192 (PNG MB)" \
  "$(bc -l <<<"$bytes / 1048576")" "$(bc -l <<<"$peak_kb / 1024")" "$(bc -l <<<"$peak_kb * 1024 / $bytes")" \
  "$(bc -l <<<"${drawing[1]:-0} / 1048576")"
[[ ${drawing[1]:-0} -gt 0 ]] || { echo "FAIL: raster_to_png drew nothing" >&2; status=1; }
(( peak_kb * 1024 < 2 * bytes + slack_kb * 1024 )) || { echo "FAIL: raster_to_png took above 2n + 8 MB" >&2; status=1; }

exit "$status"
