#!/usr/bin/env bash
# The PGXS build (Makefile) and the CMake build, both driven by one
# pg_config, compile the same sources and install the same files: the same
# file list under DESTDIR with the same modes, the control file and scripts
# unchanged, libraries that export the same symbols and link the same
# libraries. The CMake build finds that pg_config through
# the PG_CONFIG environment variable, as PGXS users set it, and compiles the
# code that includes server headers with the server's flags.
#
#   check-pgxs-build.sh [--installcheck] [--built-from-source] SOURCE_DIR SCRATCH_DIR CACHE_DIR [PG_CONFIG [PG_INCLUDEDIR_SERVER]]
#
# With --installcheck, the PGXS build's library is then installed into a
# throwaway server (test/testbed.sh) and `make installcheck` runs the
# suites on it, with the server's pg_regress (PG_REGRESS) and psql.
# With --built-from-source, the PGXS is laid out as a server built from
# source in its own folder installs it: a copy whose Makefile.global sets no
# VPATH (below).
#
# PG_CONFIG is used when its --pgxs exists. Headers of PG_INCLUDEDIR_SERVER
# come with no PGXS: the test is then skipped. Otherwise the PGXS of the
# fetched headers' version is fetched (Debian ships it in
# postgresql-client-18) and driven by a stand-in pg_config that names the
# fetched headers and PGXS and Debian's install folders: Debian's own
# pg_config in that package needs a newer C library than Debian 12's. Where
# neither can be had (offline, nothing cached) the test is skipped (77).
set -euo pipefail
installcheck=""
built_from_source=""
[[ ${1:-} != --installcheck ]] || { installcheck=yes; shift; }
[[ ${1:-} != --built-from-source ]] || { built_from_source=yes; shift; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "${1:?usage: check-pgxs-build.sh SOURCE_DIR SCRATCH_DIR CACHE_DIR [PG_CONFIG]}" && pwd)
scratch=${2:?}
cache_dir=${3:?}
pg_config=${4:-}
headers_named=${5:-}
rm -rf "$scratch" && mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
status=0
fail() { echo "check-pgxs-build: $*" >&2; status=1; }
fetch="$source_dir/cmake/fetch-pg18-headers.sh"
make_args=()

if [[ -n $pg_config && -f $("$pg_config" --pgxs 2>/dev/null) ]]; then
  echo "check-pgxs-build: PGXS of $pg_config"
elif [[ -n $headers_named ]]; then
  echo "check-pgxs-build: skipped: the build's headers are PG_INCLUDEDIR_SERVER's, which come with no PGXS;" \
       "configure with -DPG_CONFIG naming a pg_config with one" >&2
  exit 77
else
  if ! headers=$(bash "$fetch" "$cache_dir/pg18-headers" 2>"$scratch/fetch.log") ||
     ! pgxs=$(bash "$fetch" --pgxs "$cache_dir/pg18-pgxs" "$(sed -n 2p <<<"$headers")" 2>>"$scratch/fetch.log"); then
    cat "$scratch/fetch.log" >&2
    echo "check-pgxs-build: skipped: no PGXS (no PG_CONFIG with one, and none could be fetched or found cached)" >&2
    exit 77
  fi
  include_dir=$(sed -n 1p <<<"$headers")
  pgxs_file=$(sed -n 1p <<<"$pgxs")
  global="$(dirname "$(dirname "$pgxs_file")")/Makefile.global"
  echo "check-pgxs-build: fetched PGXS $(sed -n 2p <<<"$pgxs") ($pgxs_file) with headers $include_dir"
  pg_config="$scratch/pg_config"
  cat >"$pg_config" <<EOF
#!/usr/bin/env bash
# pg_config of the fetched PostgreSQL 18 headers and PGXS, installing into
# Debian's layout.
for option in "\$@"; do
  case \$option in
    --version) echo "PostgreSQL \$(sed -n 's/^VERSION = //p' '$global')" ;;
    --pgxs) echo '$pgxs_file' ;;
    --bindir) echo '$(dirname "$(dirname "$(dirname "$(dirname "$pgxs_file")")")")/../bin' ;;
    --pkglibdir) echo /usr/lib/postgresql/18/lib ;;
    --sharedir) echo /usr/share/postgresql/18 ;;
    --includedir | --pkgincludedir) echo '$(dirname "$(dirname "$include_dir")")' ;;
    --includedir-server) echo '$include_dir' ;;
    --libdir) echo /usr/lib/x86_64-linux-gnu ;;
    --sysconfdir) echo /etc/postgresql-common ;;
    --mandir) echo /usr/share/postgresql/18/man ;;
    --docdir) echo /usr/share/doc/postgresql-doc-18 ;;
    --localedir) echo /usr/share/locale ;;
    --cflags) sed -n 's/^CFLAGS = //p' '$global' ;;
    --cppflags) sed -n 's/^CPPFLAGS = //p' '$global' ;;
    *) echo "pg_config: \$option is not known here" >&2; exit 1 ;;
  esac
done
EOF
  chmod +x "$pg_config"
  # That PGXS was configured with Debian unstable's gcc, whose C flags
  # (used to link) this gcc may not know; the C++ flags the Makefile adapts.
  accepted=()
  for flag in $(sed -n 's/^CFLAGS = //p' "$global"); do
    echo | gcc "$flag" -x c -fsyntax-only - >/dev/null 2>&1 && accepted+=("$flag")
  done
  make_args+=("CFLAGS=${accepted[*]}")
fi

if [[ -n $built_from_source ]]; then
  # configure of a server built in its source folder drops every line that
  # sets VPATH from Makefile.global, as autoconf does for a build in the
  # source tree, and says vpath_build = no: PGXS then sets no VPATH for an
  # extension built in another folder. A copy of the PGXS changed so, and a
  # pg_config that names it and answers the rest as the one it wraps.
  pgxs_dir=$(dirname "$(dirname "$(dirname "$("$pg_config" --pgxs)")")")
  if grep -qE '^VPATH[[:space:]]*=' "$pgxs_dir/src/Makefile.global"; then
    cp -r "$pgxs_dir" "$scratch/pgxs-built-from-source"
    sed -i -E 's/^VPATH[[:space:]]*=.*$//; s/^vpath_build = yes$/vpath_build = no/' \
      "$scratch/pgxs-built-from-source/src/Makefile.global"
    wrapped=$pg_config
    pg_config="$scratch/pg_config-built-from-source"
    cat >"$pg_config" <<EOF
#!/usr/bin/env bash
# $wrapped, naming the PGXS laid out as a server built from source has it.
for option in "\$@"; do
  case \$option in
    --pgxs) echo '$scratch/pgxs-built-from-source/src/makefiles/pgxs.mk' ;;
    *) '$wrapped' "\$option" ;;
  esac
done
EOF
    chmod +x "$pg_config"
    echo "check-pgxs-build: that PGXS laid out as a server built from source has it: $("$pg_config" --pgxs)"
  else
    echo "check-pgxs-build: that PGXS sets no VPATH already, as a server built from source has it"
  fi
fi

# CMake, finding pg_config through the environment.
if ! PG_CONFIG=$pg_config cmake -S "$source_dir" -B "$scratch/cmake" -G Ninja -DBUILD_TESTING=OFF -DQUORVALE_WERROR=ON \
     -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQUORVALE_CACHE_DIR="$cache_dir" >"$scratch/cmake.log" 2>&1 ||
   ! cmake --build "$scratch/cmake" -j 4 >>"$scratch/cmake.log" 2>&1; then
  cat "$scratch/cmake.log" >&2
  echo "check-pgxs-build: the CMake build failed" >&2
  exit 1
fi
grep -q "Using $pg_config: PostgreSQL 18" "$scratch/cmake.log" ||
  fail "configure did not take PG_CONFIG from the environment: $(grep -E 'Using|headers' "$scratch/cmake.log")"
DESTDIR="$scratch/cmake-destdir" cmake --install "$scratch/cmake" >/dev/null

# The server's flags on the code that includes its headers.
commands="$scratch/cmake/compile_commands.json"
extension_command=$(grep -o '"command": "[^"]*extension/quorvale_pg.cpp[^"]*"' "$commands")
for flag in -fwrapv -fno-strict-aliasing -D_GNU_SOURCE; do
  [[ " $extension_command " == *" $flag "* ]] || fail "extension/quorvale_pg.cpp is compiled without $flag"
done

# PGXS, in a folder of its own.
mkdir -p "$scratch/pgxs"
if ! (cd "$scratch/pgxs" && make -f "$source_dir/Makefile" USE_PGXS=1 PG_CONFIG="$pg_config" "${make_args[@]}" -j 4 &&
      make -f "$source_dir/Makefile" USE_PGXS=1 PG_CONFIG="$pg_config" "${make_args[@]}" install \
        DESTDIR="$scratch/pgxs-destdir") >"$scratch/pgxs.log" 2>&1; then
  cat "$scratch/pgxs.log" >&2
  echo "check-pgxs-build: the PGXS build failed" >&2
  exit 1
fi
if grep -E 'warning:' "$scratch/pgxs.log" >&2; then
  fail "the PGXS build warns (above)"
fi

# The same sources: the objects CMake links into the library (directly or
# through a static library), and the Makefile's.
cmake_sources=$(ninja -C "$scratch/cmake" -t inputs quorvale_pg.so | sed -n 's|CMakeFiles/[^/]*\.dir/||; s|\.cpp\.o$||p' | sort)
pgxs_sources=$(cd "$scratch/pgxs" && find . -name '*.o' | sed 's|^\./||; s|\.o$||' | sort)
[[ -n $cmake_sources && $cmake_sources == "$pgxs_sources" ]] ||
  fail "the library's sources differ, CMake's (<) against the Makefile's (>): list them in OBJS of the Makefile too:"$'\n'"$(diff <(echo "$cmake_sources") <(echo "$pgxs_sources"))"

# The same files and modes, the same SQL, the same exported symbols and
# linked libraries.
cmake_files=$(cd "$scratch/cmake-destdir" && find . -type f | sort)
pgxs_files=$(cd "$scratch/pgxs-destdir" && find . -type f | sort)
[[ $cmake_files == "$pgxs_files" ]] ||
  fail "installed files differ, CMake's against PGXS's:"$'\n'"$(diff <(echo "$cmake_files") <(echo "$pgxs_files"))"
echo "check-pgxs-build: both builds install"$'\n'"$cmake_files"
while read -r file; do
  cmake_mode=$(stat -c %a "$scratch/cmake-destdir/$file")
  pgxs_mode=$(stat -c %a "$scratch/pgxs-destdir/$file")
  [[ $cmake_mode == "$pgxs_mode" ]] || fail "$file is installed with mode $cmake_mode by CMake, $pgxs_mode by PGXS"
  [[ $file == *.so ]] && continue
  cmp -s "$scratch/cmake-destdir/$file" "$scratch/pgxs-destdir/$file" || fail "$file differs between the installs"
done <<<"$cmake_files"
library=$(grep '\.so$' <<<"$cmake_files")
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }
cmake_needed=$(needed "$scratch/cmake-destdir/$library")
pgxs_needed=$(needed "$scratch/pgxs-destdir/$library")
[[ $cmake_needed == "$pgxs_needed" ]] ||
  fail "the libraries link different libraries, CMake's (<) against PGXS's (>):"$'\n'"$(diff <(echo "$cmake_needed") <(echo "$pgxs_needed"))"
exports() { nm -D --defined-only "$1" | awk '{ print $NF }' | sort; }
cmake_exports=$(exports "$scratch/cmake-destdir/$library")
pgxs_exports=$(exports "$scratch/pgxs-destdir/$library")
[[ $cmake_exports == "$pgxs_exports" ]] ||
  fail "the libraries export different symbols:"$'\n'"$(diff <(echo "$cmake_exports") <(echo "$pgxs_exports"))"

DESTDIR="$scratch/cmake-stripped" cmake --install "$scratch/cmake" --strip >/dev/null
echo "check-pgxs-build: $library: $(stat -c %s "$scratch/cmake-destdir/$library") bytes (CMake)," \
     "$(stat -c %s "$scratch/pgxs-destdir/$library") bytes (PGXS)," \
     "$(stat -c %s "$scratch/cmake-stripped/$library") bytes with cmake --install --strip"

if [[ -n $installcheck && $status -eq 0 ]]; then
  # The test bed installs what the CMake build folder's install rules name:
  # the PGXS library takes the place of CMake's.
  cp "$scratch/pgxs/quorvale_pg.so" "$scratch/cmake/quorvale_pg.so"
  QUORVALE_CACHE_DIR=$cache_dir bash "$here/testbed.sh" --build-dir "$scratch/cmake" -- bash -c '
    cd "$1" && make -f "$2/Makefile" USE_PGXS=1 PG_CONFIG="$3" installcheck bindir="$(dirname "$PSQL")"' _ \
    "$scratch/pgxs" "$source_dir" "$pg_config" >"$scratch/installcheck.log" 2>&1 || status=$?
  cat "$scratch/installcheck.log"
  # The bed skips (77) when it cannot have its server, say offline; so does this test.
  [[ $status -ne 77 ]] || { rm -rf "$scratch"; exit 77; }
  [[ $status -eq 0 ]] || { cat "$scratch/pgxs/regression.diffs" 2>/dev/null; fail "make installcheck failed"; }
fi
[[ $status -ne 0 ]] || rm -rf "$scratch"
exit "$status"
