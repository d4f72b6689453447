# Install rules: the library into the server's pkglibdir, the control file
# and every SQL script into its sharedir/extension (cmake/PostgresServer.cmake
# finds both).
#
# The destinations are relative to an install prefix that defaults to the
# server's own: the folder its pkglibdir and sharedir have in common (/usr
# for Debian's /usr/lib/postgresql/18/lib and /usr/share/postgresql/18). So
# `cmake --install build` installs into the server, `--prefix DIR` (or
# -DCMAKE_INSTALL_PREFIX=DIR) puts the same layout under DIR, and DESTDIR
# stages either for packaging.

# _quorvale_common_dir(A B OUT): the longest folder that holds both A and B.
function(_quorvale_common_dir a b out)
  string(REGEX REPLACE "/+$" "" a "${a}")
  string(REGEX REPLACE "/+$" "" b "${b}")
  string(REPLACE "/" ";" a_parts "${a}")
  string(REPLACE "/" ";" b_parts "${b}")
  list(LENGTH a_parts a_count)
  list(LENGTH b_parts b_count)
  set(common "")
  set(i 1)
  while(i LESS a_count AND i LESS b_count)
    list(GET a_parts ${i} a_part)
    list(GET b_parts ${i} b_part)
    if(NOT a_part STREQUAL b_part)
      break()
    endif()
    string(APPEND common "/${a_part}")
    math(EXPR i "${i} + 1")
  endwhile()
  if(common STREQUAL "")
    set(common "/")
  endif()
  set(${out} "${common}" PARENT_SCOPE)
endfunction()

_quorvale_common_dir("${QUORVALE_PKGLIBDIR}" "${QUORVALE_SHAREDIR}" _quorvale_server_prefix)

# Follow the server's prefix unless the user chose one, whatever it is
# (/usr/local too): while the prefix is CMake's default, which the user did
# not name, or the one chosen here for an earlier pg_config.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR (DEFINED CACHE{QUORVALE_CHOSEN_PREFIX} AND CMAKE_INSTALL_PREFIX STREQUAL QUORVALE_CHOSEN_PREFIX))
  set(CMAKE_INSTALL_PREFIX "${_quorvale_server_prefix}" CACHE PATH "Install prefix" FORCE)
endif()
set(QUORVALE_CHOSEN_PREFIX "${_quorvale_server_prefix}" CACHE INTERNAL "Install prefix taken from the server")

file(RELATIVE_PATH QUORVALE_INSTALL_LIBDIR "${_quorvale_server_prefix}" "${QUORVALE_PKGLIBDIR}")
file(RELATIVE_PATH _quorvale_share_rel "${_quorvale_server_prefix}" "${QUORVALE_SHAREDIR}")
if(QUORVALE_INSTALL_LIBDIR STREQUAL "")
  set(QUORVALE_INSTALL_LIBDIR .)
endif()
if(_quorvale_share_rel STREQUAL "")
  set(QUORVALE_INSTALL_EXTENSIONDIR extension)
else()
  set(QUORVALE_INSTALL_EXTENSIONDIR "${_quorvale_share_rel}/extension")
endif()

message(STATUS "Install: quorvale_pg.so into ${CMAKE_INSTALL_PREFIX}/${QUORVALE_INSTALL_LIBDIR}, "
               "control file and scripts into ${CMAKE_INSTALL_PREFIX}/${QUORVALE_INSTALL_EXTENSIONDIR}")

# Mode 755, as PGXS installs a shared library (CMake's default for a module
# is 644).
install(TARGETS quorvale_pg LIBRARY DESTINATION "${QUORVALE_INSTALL_LIBDIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Every version's scripts, so that a database of any earlier version can be
# updated; a new update script is picked up without editing this file.
file(GLOB _quorvale_sql_scripts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/sql/quorvale_pg--*.sql")
install(FILES "${PROJECT_SOURCE_DIR}/sql/quorvale_pg.control" ${_quorvale_sql_scripts}
        DESTINATION "${QUORVALE_INSTALL_EXTENSIONDIR}")
if(NOT QUORVALE_PG_CONFIG)
  install(CODE "message(STATUS \"No PostgreSQL 18 pg_config was configured: installing into Debian's layout for PostgreSQL 18; reconfigure with -DPG_CONFIG=... to install into a server of your own\")")
endif()
