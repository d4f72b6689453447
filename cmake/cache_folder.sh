# Helpers for filling a cache folder that several builds or test beds may
# fill at once: they fetch one after the other, and each fills a private
# folder that is renamed into place once complete, so a reader without the
# lock never sees a part of it. Sourced by the fetch scripts.

# hold_cache_lock FD WAITING_MESSAGE: takes the exclusive lock on the open
# descriptor FD, saying WAITING_MESSAGE on standard error first when
# another process holds it.
hold_cache_lock() {
  flock -n "$1" && return
  echo "$2" >&2
  flock "$1"
}

# move_folder_into_place FROM TO: renames the complete folder FROM to TO,
# dropping the incomplete one an interrupted earlier fetch may have left.
move_folder_into_place() {
  rm -rf "$2"
  mv -T "$1" "$2"
}
