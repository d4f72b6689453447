# Sourced by testbed.sh and shardbed.sh: how a throwaway cluster of theirs is
# created and started, so that the coordinator and the shards agree.

# initdb's options after -D.
cluster_initdb_options=(--username=postgres --auth=trust --encoding=UTF8 --locale=C --no-sync)

# pg_ctl's -o for a server that listens on the socket folder $1 alone.
cluster_server_options() {
  echo "-c listen_addresses='' -c unix_socket_directories='$1' -c unix_socket_permissions=0700 -c fsync=off"
}
