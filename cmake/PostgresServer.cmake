# Finds the PostgreSQL 18 server the extension is built for, and sets
#   PG_SERVER_INCLUDE_DIR  its server headers
#   QUORVALE_PG_CONFIG     the pg_config used, or "" when there is none
#   QUORVALE_PKGLIBDIR     the server's library folder (pg_config --pkglibdir)
#   QUORVALE_SHAREDIR      the server's share folder (pg_config --sharedir)
#   QUORVALE_SERVER_COMPILE_OPTIONS  the server's flags that code including
#                          its headers is compiled with
#
# 1. A pg_config for PostgreSQL 18: PG_CONFIG if set (-DPG_CONFIG=..., else
#    the PG_CONFIG environment variable, as PGXS takes it; another major
#    version is an error), otherwise the pg_config on PATH if it is 18's, otherwise
#    /usr/lib/postgresql/18/bin/pg_config (where Debian and the PGDG packages
#    put it; a plain pg_config on Debian is the system's PostgreSQL's).
# 2. Otherwise headers without a server: PG_INCLUDEDIR_SERVER if set, else
#    Debian's postgresql-server-dev-18, fetched once into QUORVALE_CACHE_DIR
#    by cmake/fetch-pg18-headers.sh. The install folders are then those of
#    Debian's PostgreSQL 18, the layout those headers come from.
# The headers are checked to be PostgreSQL 18's whichever way they came.
include_guard(GLOBAL)

set(PG_CONFIG "" CACHE FILEPATH "pg_config of the PostgreSQL 18 server to build against")
if(NOT PG_CONFIG AND NOT "$ENV{PG_CONFIG}" STREQUAL "")
  set(PG_CONFIG "$ENV{PG_CONFIG}" CACHE FILEPATH "pg_config of the PostgreSQL 18 server to build against" FORCE)
endif()
set(PG_INCLUDEDIR_SERVER "" CACHE PATH
    "PostgreSQL 18 server headers (what pg_config --includedir-server prints), used when there is no PostgreSQL 18 pg_config")
set(QUORVALE_CACHE_DIR "$ENV{HOME}/.cache/quorvale_pg" CACHE PATH
    "Folder for downloaded build and test dependencies")

set(_pg_debian_pg_config /usr/lib/postgresql/18/bin/pg_config)
set(_pg_how_to_choose
    "name a PostgreSQL 18 pg_config with -DPG_CONFIG=${_pg_debian_pg_config} (the Debian/PGDG place), or a headers folder with -DPG_INCLUDEDIR_SERVER=...")

# _pg_config_version(PG_CONFIG OUT): OUT is its `pg_config --version`, or "".
function(_pg_config_version pg_config out)
  execute_process(COMMAND "${pg_config}" --version
                  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(version "")
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# _pg_headers_version(DIR OUT_MAJOR OUT_VERSION): the version the server
# headers in DIR declare.
function(_pg_headers_version dir out_major out_version)
  set(major "")
  set(version "")
  if(EXISTS "${dir}/pg_config.h")
    file(STRINGS "${dir}/pg_config.h" lines REGEX "^#define PG_(MAJORVERSION_NUM|VERSION) ")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#define PG_MAJORVERSION_NUM ([0-9]+)")
        set(major "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^#define PG_VERSION \"([^\"]*)\"")
        set(version "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${out_major} "${major}" PARENT_SCOPE)
  set(${out_version} "${version}" PARENT_SCOPE)
endfunction()

# --- 1. a pg_config of PostgreSQL 18
set(QUORVALE_PG_CONFIG "")
if(PG_CONFIG)
  _pg_config_version("${PG_CONFIG}" _pg_version)
  if(NOT _pg_version MATCHES "^PostgreSQL 18")
    if(_pg_version)
      message(FATAL_ERROR "PG_CONFIG=${PG_CONFIG} is ${_pg_version}, not PostgreSQL 18")
    endif()
    message(FATAL_ERROR "PG_CONFIG=${PG_CONFIG} does not run")
  endif()
  set(QUORVALE_PG_CONFIG "${PG_CONFIG}")
else()
  find_program(_pg_config_on_path pg_config NO_CACHE)
  foreach(_pg_candidate IN ITEMS "${_pg_config_on_path}" "${_pg_debian_pg_config}")
    if(NOT _pg_candidate OR NOT EXISTS "${_pg_candidate}")
      continue()
    endif()
    _pg_config_version("${_pg_candidate}" _pg_version)
    if(_pg_version MATCHES "^PostgreSQL 18")
      set(QUORVALE_PG_CONFIG "${_pg_candidate}")
      break()
    endif()
    message(STATUS "Not using ${_pg_candidate}: it is ${_pg_version}, not PostgreSQL 18")
  endforeach()
endif()

if(QUORVALE_PG_CONFIG)
  message(STATUS "Using ${QUORVALE_PG_CONFIG}: ${_pg_version}")
  foreach(_pg_dir IN ITEMS includedir-server pkglibdir sharedir)
    execute_process(COMMAND "${QUORVALE_PG_CONFIG}" --${_pg_dir}
                    OUTPUT_VARIABLE _pg_value OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(MAKE_C_IDENTIFIER "${_pg_dir}" _pg_key)
    set(_pg_${_pg_key} "${_pg_value}")
  endforeach()
  execute_process(COMMAND "${QUORVALE_PG_CONFIG}" --cflags
                  OUTPUT_VARIABLE _pg_cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${QUORVALE_PG_CONFIG}" --cppflags
                  OUTPUT_VARIABLE _pg_cppflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(PG_SERVER_INCLUDE_DIR "${_pg_includedir_server}")
  set(QUORVALE_PKGLIBDIR "${_pg_pkglibdir}")
  set(QUORVALE_SHAREDIR "${_pg_sharedir}")
  set(_pg_headers_from "${QUORVALE_PG_CONFIG}")
else()
  # --- 2. headers without a server
  if(PG_INCLUDEDIR_SERVER)
    set(PG_SERVER_INCLUDE_DIR "${PG_INCLUDEDIR_SERVER}")
    set(_pg_headers_from "PG_INCLUDEDIR_SERVER")
  else()
    execute_process(
      COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/fetch-pg18-headers.sh" "${QUORVALE_CACHE_DIR}/pg18-headers"
      OUTPUT_VARIABLE _pg_fetch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _pg_fetch_rc)
    if(NOT _pg_fetch_rc EQUAL 0)
      message(FATAL_ERROR "Could not get the PostgreSQL 18 server headers (see above); ${_pg_how_to_choose}")
    endif()
    string(REPLACE "\n" ";" _pg_fetch "${_pg_fetch}")
    list(GET _pg_fetch 0 PG_SERVER_INCLUDE_DIR)
    list(GET _pg_fetch 1 _pg_package_version)
    list(GET _pg_fetch 2 _pg_fetch_how)
    if(_pg_fetch_how STREQUAL "fetched")
      message(STATUS "Fetched and unpacked postgresql-server-dev-18 ${_pg_package_version} into ${QUORVALE_CACHE_DIR}/pg18-headers")
    else()
      message(STATUS "Using cached headers of postgresql-server-dev-18 ${_pg_package_version} from ${QUORVALE_CACHE_DIR}/pg18-headers")
    endif()
    set(_pg_headers_from "postgresql-server-dev-18 ${_pg_package_version}")
  endif()
  message(STATUS "No PostgreSQL 18 pg_config: building against headers only; to install into a server of your own, ${_pg_how_to_choose}")
  # What PostgreSQL's configure gives gcc and clang on every platform.
  set(_pg_cflags "-fno-strict-aliasing -fwrapv -fexcess-precision=standard")
  set(_pg_cppflags "")
  set(QUORVALE_PKGLIBDIR /usr/lib/postgresql/18/lib)
  set(QUORVALE_SHAREDIR /usr/share/postgresql/18)
endif()

_pg_headers_version("${PG_SERVER_INCLUDE_DIR}" _pg_major _pg_header_version)
if(NOT _pg_major STREQUAL "18")
  if(NOT _pg_major)
    message(FATAL_ERROR "No PostgreSQL server headers (pg_config.h) in ${PG_SERVER_INCLUDE_DIR} (from ${_pg_headers_from}); ${_pg_how_to_choose}")
  endif()
  message(FATAL_ERROR "The headers in ${PG_SERVER_INCLUDE_DIR} (from ${_pg_headers_from}) are PostgreSQL ${_pg_header_version}, not 18; ${_pg_how_to_choose}")
endif()
message(STATUS "PostgreSQL ${_pg_header_version} server headers: ${PG_SERVER_INCLUDE_DIR}")

# The server's code relies on the semantics of some of its compile flags:
# signed overflow wraps (-fwrapv), pointers of other types may alias
# (-fno-strict-aliasing), floating point rounds as declared
# (-fexcess-precision=standard). Code that includes its headers gets those
# of pg_config --cflags that the C++ compiler takes (g++ before 13 has no
# -fexcess-precision=standard for C++, which on x86-64's SSE arithmetic
# changes nothing), and the macros of pg_config --cppflags, but for
# _FORTIFY_SOURCE, a hardening choice that the packager's own flags make.
# Warnings and optimisation stay this build's own.
include(CheckCXXCompilerFlag)
set(QUORVALE_SERVER_COMPILE_OPTIONS "")
separate_arguments(_pg_cflags UNIX_COMMAND "${_pg_cflags}")
foreach(_pg_flag IN LISTS _pg_cflags)
  if(_pg_flag MATCHES "^-f(wrapv|no-strict-aliasing|excess-precision=.*)$")
    string(MAKE_C_IDENTIFIER "QUORVALE_CXX_ACCEPTS${_pg_flag}" _pg_flag_works)
    check_cxx_compiler_flag("${_pg_flag}" ${_pg_flag_works})
    if(${_pg_flag_works})
      list(APPEND QUORVALE_SERVER_COMPILE_OPTIONS "${_pg_flag}")
    endif()
  endif()
endforeach()
separate_arguments(_pg_cppflags UNIX_COMMAND "${_pg_cppflags}")
foreach(_pg_flag IN LISTS _pg_cppflags)
  if(_pg_flag MATCHES "^-D" AND NOT _pg_flag MATCHES "^-D_FORTIFY_SOURCE")
    list(APPEND QUORVALE_SERVER_COMPILE_OPTIONS "${_pg_flag}")
  endif()
endforeach()
list(REMOVE_DUPLICATES QUORVALE_SERVER_COMPILE_OPTIONS)
message(STATUS "Server flags for the code that includes its headers: ${QUORVALE_SERVER_COMPILE_OPTIONS}")
