#!/usr/bin/env bash
# The header fetch takes its Debian mirror from the apt sources given, and
# reuses cached headers only when they are PostgreSQL 18's. Nothing is
# downloaded.
#   check-header-fetch.sh FETCH_SCRIPT
set -euo pipefail
fetch=${1:?usage: check-header-fetch.sh FETCH_SCRIPT}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "check-header-fetch: $*" >&2; status=1; }

# mirror_of NAME: the mirror chosen from the apt folder $scratch/NAME.
mirror_of() { QUORVALE_DEBIAN_MIRROR='' QUORVALE_APT_ETC="$scratch/$1" bash "$fetch" --mirror 2>/dev/null; }

# deb822 sources: the security archive and a disabled stanza are passed over.
mkdir -p "$scratch/deb822/sources.list.d"
cat >"$scratch/deb822/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Enabled: no

# a comment
Types: deb-src deb
URIs: http://mirror.example:3142/debian/
Suites: bookworm bookworm-updates
Components: main
SOURCES
echo "deb http://ignored.example/debian bookworm main" >"$scratch/deb822/sources.list"

# One-line lists, with options and comments; another distribution's entry
# is not a Debian archive.
mkdir -p "$scratch/oneline/sources.list.d"
cat >"$scratch/oneline/sources.list" <<'LIST'
# deb http://commented.example/debian sid main
deb https://apt.example/pgdg bookworm-pgdg main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://local.example/debian trixie main
LIST

mkdir -p "$scratch/none/sources.list.d"
echo "deb http://archive.example/ubuntu jammy main" >"$scratch/none/sources.list"

for case in "deb822 http://mirror.example:3142/debian" "oneline http://local.example/debian" "none "; do
  read -r name want <<<"$case"
  got=$(mirror_of "$name") || got=""
  [[ $got == "$want" ]] || fail "$name: mirror '$got', expected '${want:-none}'"
done

# Cached headers: 18's are reused as they stand, another major version's refused.
for major in 18 17; do
  include="$scratch/cache$major/root/usr/include/postgresql/18/server"
  mkdir -p "$include"
  printf '#define PG_MAJORVERSION_NUM %s\n#define PG_VERSION "%s.2"\n' "$major" "$major" >"$include/pg_config.h"
  if output=$(QUORVALE_APT_ETC="$scratch/none" bash "$fetch" "$scratch/cache$major" 2>"$scratch/err"); then
    [[ $major == 18 && $output == "$include"$'\n'"18.2"$'\n'"cached" ]] || fail "cache of $major: accepted with '$output'"
  else
    [[ $major == 17 ]] || fail "cache of $major refused: $(cat "$scratch/err")"
  fi
done
exit "$status"
