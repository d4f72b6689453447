#!/usr/bin/env bash
# The Makefile refuses a pg_config of another server than PostgreSQL 18,
# named or first on PATH, and one that does not run, saying so before any
# compile, and takes an 18 one. Each case is a stand-in pg_config printing a
# version.
#   check-pgxs-version.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: check-pgxs-version.sh SOURCE_DIR SCRATCH_DIR}" && pwd)
scratch=${2:?}
rm -rf "$scratch" && mkdir -p "$scratch/bin"
status=0

# stand_in VERSION_LINE EXIT: a pg_config that prints VERSION_LINE for
# --version and exits with EXIT, and names no PGXS.
stand_in() {
  cat >"$scratch/bin/pg_config" <<STAND_IN
#!/usr/bin/env bash
[[ \$1 == --version ]] && echo '$1'
exit $2
STAND_IN
  chmod +x "$scratch/bin/pg_config"
}

# check VERSION_LINE EXIT HOW EXPECTED: make with the stand-in, named by
# PG_CONFIG (HOW=named) or first on PATH (HOW=path), fails saying EXPECTED;
# with EXPECTED empty, make takes the stand-in. make -n: nothing is built.
check() {
  stand_in "$1" "$2"
  local args=() output made=yes
  if [[ $3 == named ]]; then
    args=(PG_CONFIG="$scratch/bin/pg_config")
  fi
  output=$(cd "$scratch" && PATH="$scratch/bin:$PATH" make -n -f "$source_dir/Makefile" USE_PGXS=1 "${args[@]}" 2>&1) || made=no
  if [[ -z $4 ]]; then
    if [[ $made == no || $output == *PG_CONFIG=* ]]; then
      echo "FAIL: '$1' ($3): make refused it:" >&2
      echo "$output" >&2
      status=1
    else
      echo "'$1' ($3): taken"
    fi
  elif [[ $made == yes ]]; then
    echo "FAIL: '$1' ($3): make succeeded" >&2
    status=1
  elif [[ $output != *"$4"* ]]; then
    echo "FAIL: '$1' ($3): make did not say '$4':" >&2
    echo "$output" >&2
    status=1
  else
    echo "'$1' ($3): $(grep -o 'PG_CONFIG=.*' <<<"$output")"
  fi
}

check "PostgreSQL 15.18 (Debian 15.18-0+deb12u1)" 0 path \
  "PG_CONFIG=pg_config is PostgreSQL 15.18 (Debian 15.18-0+deb12u1), not PostgreSQL 18"
check "PostgreSQL 17.2" 0 named "PG_CONFIG=$scratch/bin/pg_config is PostgreSQL 17.2, not PostgreSQL 18"
check "PostgreSQL 180.1" 0 named "is PostgreSQL 180.1, not PostgreSQL 18"
check "PostgreSQL 18.6 (Debian 18.6-3)" 0 path ""
check "PostgreSQL 18beta1" 0 named ""
check "" 1 named "PG_CONFIG=$scratch/bin/pg_config does not run"
[[ $status -ne 0 ]] || rm -rf "$scratch"
exit "$status"
