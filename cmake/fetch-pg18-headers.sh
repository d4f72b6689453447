#!/usr/bin/env bash
# Fetches Debian's postgresql-server-dev-18 package (from the unstable suite,
# which carries PostgreSQL 18) and unpacks it into a cache folder. Only the
# server headers are used. With --pgxs it fetches the PGXS makefiles and
# pg_regress instead, which Debian ships in postgresql-client-18, of the
# version of headers fetched before. The Debian mirror is the one the machine's own apt
# sources name (so a local mirror or a caching proxy written there is
# followed), as are its apt proxy settings; the machine's apt sources, state
# and cache are never changed: a private sources list, state folder and cache
# folder are used.
#
#   fetch-pg18-headers.sh CACHE_DIR   fetch once (or reuse the cache)
#   fetch-pg18-headers.sh --pgxs CACHE_DIR VERSION
#                                     the same for postgresql-client-18=VERSION
#   fetch-pg18-headers.sh --mirror    print the mirror it would use
#
# On success prints, one per line: the server include directory (with
# --pgxs: the pgxs.mk file), the package version, and "cached" or
# "fetched". Progress and errors go to
# standard error. QUORVALE_DEBIAN_MIRROR overrides the mirror;
# QUORVALE_APT_ETC (default /etc/apt) is where the apt sources are read.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cache_folder.sh"

readonly package=postgresql-server-dev-18
readonly major=18
apt_etc=${QUORVALE_APT_ETC:-/etc/apt}

# Suites of the Debian archive proper; the security archive is a separate
# one that carries no unstable suite.
is_debian_suite() {
  [[ $1 =~ ^(sid|unstable|testing|stable|oldstable|oldoldstable|buster|bullseye|bookworm|trixie|forky|duke)(-updates|-backports|-proposed-updates)?$ ]]
}

# Prints the URI of the first Debian archive entry of the apt sources:
# deb822 files (sources.list.d/*.sources) first, else the one-line lists.
debian_mirror_from_apt_sources() {
  local file
  shopt -s nullglob
  for file in "$apt_etc"/sources.list.d/*.sources; do
    # One stanza per paragraph; a stanza of type deb with a Debian suite.
    awk -v RS= '
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^[ \t]*#/) continue
          if (match(line, /^[A-Za-z-]+:/)) {
            key = tolower(substr(line, 1, RLENGTH - 1))
            value = substr(line, RLENGTH + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            if (key == "types") types = value
            else if (key == "uris") uris = value
            else if (key == "suites") suites = value
            else if (key == "enabled") enabled = tolower(value)
          }
        }
        if (enabled == "no" || (" " types " ") !~ / deb /) next
        split(uris, u, /[ \t]+/); split(suites, s, /[ \t]+/)
        for (j in s) print u[1], s[j]
      }' "$file"
  done
  local list
  for list in "$apt_etc"/sources.list "$apt_etc"/sources.list.d/*.list; do
    [[ -f $list ]] || continue
    # deb [options] URI SUITE COMPONENTS...
    sed -E -n 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+).*/\2 \3/p' "$list"
  done
} 2>/dev/null

find_mirror() {
  if [[ -n ${QUORVALE_DEBIAN_MIRROR:-} ]]; then
    echo "$QUORVALE_DEBIAN_MIRROR"
    return
  fi
  local uri suite
  while read -r uri suite; do
    if is_debian_suite "$suite" && [[ $uri != *security* ]]; then
      echo "${uri%/}"
      return
    fi
  done < <(debian_mirror_from_apt_sources)
  return 1
}

point_at_own_headers() {
  cat >&2 <<EOF
Point the build at PostgreSQL 18 headers you have instead:
  -DPG_CONFIG=/usr/lib/postgresql/18/bin/pg_config   (a PostgreSQL 18 pg_config; this is the Debian/PGDG place)
  -DPG_INCLUDEDIR_SERVER=/path/to/include/server     (a folder of server headers, what pg_config --includedir-server prints)
EOF
}

# Prints the PG_MAJORVERSION_NUM of a server include folder.
header_major() {
  sed -n -E 's/^#define PG_MAJORVERSION_NUM ([0-9]+).*/\1/p' "$1/pg_config.h" 2>/dev/null
}

if [[ ${1:-} == --mirror ]]; then
  find_mirror || { echo "no Debian archive in the apt sources under $apt_etc" >&2; exit 1; }
  exit 0
fi

usage="usage: fetch-pg18-headers.sh CACHE_DIR | --pgxs CACHE_DIR VERSION | --mirror"
pgxs_version=""
if [[ ${1:-} == --pgxs ]]; then
  pgxs_version=${3:?$usage}
  shift
fi
cache_dir=${1:?$usage}
include_dir="$cache_dir/root/usr/include/postgresql/$major/server"
pgxs_file="$cache_dir/root/usr/lib/postgresql/$major/lib/pgxs/src/makefiles/pgxs.mk"
version_file="$cache_dir/root/package-version"

# Prints the cached folder and exits, when the cache holds what is asked.
use_cache() {
  if [[ -n $pgxs_version ]]; then
    if [[ -f $pgxs_file && $(cat "$version_file" 2>/dev/null) == "$pgxs_version" ]]; then
      printf '%s\n%s\ncached\n' "$pgxs_file" "$pgxs_version"
      exit 0
    fi
    return 0
  fi
  [[ -f "$include_dir/pg_config.h" ]] || return 0
  if [[ $(header_major "$include_dir") != "$major" ]]; then
    echo "the cached headers in $include_dir are not PostgreSQL $major's; remove $cache_dir to fetch again" >&2
    exit 1
  fi
  version=$(cat "$version_file" 2>/dev/null || sed -n -E 's/^#define PG_VERSION "([^"]*)".*/\1/p' "$include_dir/pg_config.h")
  printf '%s\n%s\ncached\n' "$include_dir" "$version"
  exit 0
}
use_cache

# Configures that run at once on an empty cache fetch one after the other
# (the one that waited then finds the headers there); the headers are
# unpacked beside the cache's root and renamed into place once complete, so
# a reader without the lock never sees a part of them.
mkdir -p "$cache_dir"
exec {lock}>"$cache_dir/.lock"
hold_cache_lock "$lock" "waiting for another fetch into $cache_dir"
use_cache

if ! mirror=$(find_mirror); then
  echo "no Debian archive found in the apt sources ($apt_etc/sources.list.d/*.sources, $apt_etc/sources.list);" >&2
  echo "name one with QUORVALE_DEBIAN_MIRROR=http://... or" >&2
  point_at_own_headers
  exit 1
fi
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
# The machine's proxy settings, without the rest of its apt configuration
# (whose hooks would run on the machine's own cache).
while IFS= read -r setting; do
  apt_opts+=(-o "$setting")
done < <(apt-config dump 2>/dev/null | sed -n -E 's/^(Acquire::[a-z]+::Proxy[^ ]*) "(.*)";$/\1=\2/p')

wanted=$package
[[ -z $pgxs_version ]] || wanted="postgresql-client-$major=$pgxs_version"
echo "fetching ${wanted%%=*} from $mirror (sid)" >&2
apt-get "${apt_opts[@]}" -qq --error-on=any update >&2 || { echo "apt-get update from $mirror failed" >&2; point_at_own_headers; exit 1; }
rm -f "$apt_dir"/download/*.deb
if ! (cd "$apt_dir/download" && apt-get "${apt_opts[@]}" -qq download "$wanted" >&2); then
  echo "the Debian archive at $mirror no longer offers $wanted" >&2
  point_at_own_headers
  exit 1
fi
deb=$(ls "$apt_dir"/download/"${wanted%%=*}"_*.deb | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
unpacked=$(mktemp -d "$cache_dir/.root.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Checked in the private folder, renamed to the cache's root once whole.
in_unpacked() { echo "${1/#"$cache_dir/root"/$unpacked}"; }
move_into_place() {
  echo "$version" > "$unpacked/package-version"
  move_folder_into_place "$unpacked" "$cache_dir/root"
}
if [[ -n $pgxs_version ]]; then
  [[ -f $(in_unpacked "$pgxs_file") ]] || { echo "$deb ($version) holds no $pgxs_file" >&2; exit 1; }
  move_into_place
  printf '%s\n%s\nfetched\n' "$pgxs_file" "$version"
  exit 0
fi
unpacked_include=$(in_unpacked "$include_dir")
if [[ ! -f "$unpacked_include/pg_config.h" || $(header_major "$unpacked_include") != "$major" ]]; then
  echo "$deb ($version) holds no PostgreSQL $major server headers" >&2
  point_at_own_headers
  exit 1
fi
move_into_place
printf '%s\n%s\nfetched\n' "$include_dir" "$version"
