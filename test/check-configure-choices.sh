#!/usr/bin/env bash
# A user's configure choices hold, on the first configure and on the next:
# -DCMAKE_CXX_FLAGS_RELWITHDEBINFO replaces the build's default flags, and
# -DCMAKE_INSTALL_PREFIX=/usr/local is the prefix like any other (the
# server's own prefix is taken only where none is named).
#   check-configure-choices.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGS...]
set -euo pipefail
source_dir=${1:?usage: check-configure-choices.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGS...]}
scratch=${2:?}
shift 2
rm -rf "$scratch" && mkdir -p "$scratch"
status=0
fail() { echo "check-configure-choices: $*" >&2; status=1; }

# configure NAME [ARGS...]: a lean configure into $scratch/NAME.
configure() {
  local name=$1
  shift
  cmake -S "$source_dir" -B "$scratch/$name" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    "${common_args[@]}" "$@" >>"$scratch/$name.log" 2>&1 || { cat "$scratch/$name.log" >&2; exit 1; }
}
# flags_of NAME: the compile command of the extension's entry file.
flags_of() { grep -o '"command": "[^"]*extension/quorvale_pg.cpp[^"]*"' "$scratch/$1/compile_commands.json"; }
prefix_of() { sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$scratch/$1/CMakeCache.txt"; }
common_args=("$@")

configure default
[[ " $(flags_of default) " == *" -O2 -g "* ]] || fail "the default RelWithDebInfo flags are not -O2 -g: $(flags_of default)"
server_prefix=$(prefix_of default)

for pass in first again; do
  if [[ $pass == first ]]; then
    configure chosen -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g3" -DCMAKE_INSTALL_PREFIX=/usr/local
  else
    configure chosen
  fi
  flags=$(flags_of chosen)
  [[ " $flags " == *" -O1 -g3 "* && " $flags " != *" -O2 "* ]] ||
    fail "$pass configure: CMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g3 is not what compiles: $flags"
  [[ $(prefix_of chosen) == /usr/local ]] ||
    fail "$pass configure: CMAKE_INSTALL_PREFIX=/usr/local became $(prefix_of chosen) (the server's is $server_prefix)"
done
grep -q 'Install: quorvale_pg.so into /usr/local/' "$scratch/chosen.log" ||
  fail "the configure does not say it installs under /usr/local: $(grep 'Install:' "$scratch/chosen.log")"
[[ $status -ne 0 ]] || rm -rf "$scratch"
exit "$status"
