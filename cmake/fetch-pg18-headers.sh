#!/usr/bin/env bash
# Fetches Debian's postgresql-server-dev-18 package (from the unstable suite,
# which carries PostgreSQL 18) and unpacks it into a cache folder. Only the
# server headers are used. The machine's own apt sources and state are never
# touched: a private sources list, state folder and cache folder are used.
#
# Usage: fetch-pg18-headers.sh CACHE_DIR
# Prints the server include directory on success.
set -euo pipefail

cache_dir=${1:?usage: fetch-pg18-headers.sh CACHE_DIR}
include_dir="$cache_dir/root/usr/include/postgresql/18/server"

if [[ -f "$include_dir/pg_config.h" ]]; then
  echo "$include_dir"
  exit 0
fi

mirror=${QUORVALE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[[ -r $keyring ]] || { echo "missing $keyring (package debian-archive-keyring)" >&2; exit 1; }

apt_dir="$cache_dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/etc/preferences.d" \
         "$apt_dir/etc/apt.conf.d" "$apt_dir/etc/trusted.gpg.d" "$apt_dir/download"
echo "deb [signed-by=$keyring] $mirror sid main" > "$apt_dir/etc/sources.list"
: > "$apt_dir/status"

apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::Etc::Preferences=/dev/null"
  -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
  -o "Dir::Etc::Parts=$apt_dir/etc/apt.conf.d"
  -o "Dir::Etc::TrustedParts=$apt_dir/etc/trusted.gpg.d"
  -o "Dir::State=$apt_dir"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::Archives=$apt_dir/archives"
  -o "APT::Architecture=amd64"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)

apt-get "${apt_opts[@]}" -qq update >&2
(cd "$apt_dir/download" && apt-get "${apt_opts[@]}" -qq download postgresql-server-dev-18 >&2)
deb=$(ls "$apt_dir"/download/postgresql-server-dev-18_*.deb | head -n 1)
rm -rf "$cache_dir/root"
dpkg-deb -x "$deb" "$cache_dir/root"
[[ -f "$include_dir/pg_config.h" ]] || { echo "no server headers in $deb" >&2; exit 1; }
echo "$include_dir"
