#!/usr/bin/env bash
# Runs inside testbed.sh --server-bin with a server of another major version:
# loading the library must be refused by the server's magic block check.
set -euo pipefail
output=$("$PSQL" -X -d postgres -c "LOAD '$QUORVALE_LIBRARY'" 2>&1 || true)
echo "$output"
server_major=$("$PSQL" -X -At -d postgres -c "SELECT current_setting('server_version_num')::int / 10000")
expected="Server is version $server_major, library is version 18."
if [[ $output == *"incompatible library"* && $output == *"$expected"* ]]; then
  echo "refused as expected"
else
  echo "expected the load to be refused with: $expected" >&2
  exit 1
fi
