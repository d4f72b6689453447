#!/usr/bin/env bash
# The install rules: with DESTDIR the files land in the server's own
# folders under DESTDIR, and with --prefix the same tree lands under that
# prefix; both hold the library and the control file and every script of
# sql/, unchanged, and nothing else.
#   check-install.sh BUILD_DIR PKGLIBDIR SHAREDIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: check-install.sh BUILD_DIR PKGLIBDIR SHAREDIR}
pkglibdir=${2:?}
sharedir=${3:?}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "check-install: $*" >&2; status=1; }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")

DESTDIR="$scratch/destdir" cmake --install "$build" >"$scratch/destdir.log"
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/prefix.log"

expected=$({ echo "$pkglibdir/quorvale_pg.so"
             for file in "$here"/../sql/quorvale_pg.control "$here"/../sql/quorvale_pg--*.sql; do
               echo "$sharedir/extension/$(basename "$file")"
             done; } | sort)
# Where the prefix is the server's (the default), DESTDIR holds exactly the
# server's paths.
if [[ $pkglibdir == "$prefix"/* && $sharedir == "$prefix"/* ]]; then
  actual=$(cd "$scratch/destdir" && find . -type f | sed 's|^\.||' | sort)
  [[ $actual == "$expected" ]] || fail "DESTDIR install: expected"$'\n'"$expected"$'\n'"got"$'\n'"$actual"
else
  echo "check-install: CMAKE_INSTALL_PREFIX $prefix is not the server's; checking the layout only"
fi

# --prefix gives the tree that DESTDIR holds below the prefix.
destdir_tree=$(cd "$scratch/destdir$prefix" && find . | sort)
prefix_tree=$(cd "$scratch/prefix" && find . | sort)
[[ $destdir_tree == "$prefix_tree" ]] || fail "--prefix tree differs from DESTDIR's:"$'\n'"$prefix_tree"$'\n'"vs"$'\n'"$destdir_tree"

library=$(find "$scratch/prefix" -name quorvale_pg.so)
[[ -f $library ]] || fail "no library installed"
cmp -s "$library" "$build/quorvale_pg.so" || fail "the installed library differs from the built one"
for file in "$here"/../sql/quorvale_pg.control "$here"/../sql/quorvale_pg--*.sql; do
  installed=$(find "$scratch/prefix" -name "$(basename "$file")")
  cmp -s "$file" "$installed" || fail "$(basename "$file") is not installed as it stands"
done
exit "$status"
