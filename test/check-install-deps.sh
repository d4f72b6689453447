#!/usr/bin/env bash
# scripts/install-deps.sh as an ordinary user: a missing Chromium is named
# and lets the tests go on (the browser tests skip without it); any other
# missing package stops it. The machine's packages are stood in for by a
# dpkg-query that reports the case's packages as not installed. As root it
# runs as nobody.
#   check-install-deps.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: check-install-deps.sh SOURCE_DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir "$scratch/bin"
cat >"$scratch/bin/dpkg-query" <<'STAND_IN'
#!/usr/bin/env bash
# dpkg-query -W -f=... PACKAGE: installed unless named in NOT_INSTALLED.
package=${!#}
[[ " $NOT_INSTALLED " == *" $package "* ]] && exit 1
printf 'install ok installed'
STAND_IN
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/node"
cp "$scratch/bin/node" "$scratch/bin/npm"
chmod 755 "$scratch/bin"/*
as_user=()
[[ $(id -u) -ne 0 ]] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
status=0

# check "NOT_INSTALLED" EXIT SAYS...: install-deps.sh exits with EXIT and
# its output holds each of SAYS.
check() {
  local not_installed=$1 expected=$2 output actual=0
  shift 2
  output=$(env NOT_INSTALLED="$not_installed" PATH="$scratch/bin:$PATH" "${as_user[@]}" \
             bash "$source_dir/scripts/install-deps.sh" 2>&1) || actual=$?
  if [[ $actual -ne $expected ]]; then
    echo "FAIL: with $not_installed not installed, install-deps.sh exited $actual, not $expected:" >&2
    echo "$output" >&2
    status=1
    return
  fi
  local says
  for says in "$@"; do
    if [[ $output != *"$says"* ]]; then
      echo "FAIL: with $not_installed not installed, install-deps.sh did not say '$says':" >&2
      echo "$output" >&2
      status=1
      return
    fi
  done
  echo "$not_installed not installed: exit $actual, saying: $output"
}

check "chromium" 0 "not installed: chromium: the browser tests will be skipped"
check "cmake chromium" 1 "missing Debian packages: cmake"$'\n' "not installed: chromium" \
  "sudo apt-get install cmake chromium"
check "libgtest-dev" 1 "missing Debian packages: libgtest-dev"
exit "$status"
