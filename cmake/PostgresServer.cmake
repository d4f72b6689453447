# Finds the PostgreSQL 18 server headers and sets PG_SERVER_INCLUDE_DIR.
#
# 1. A pg_config for PostgreSQL 18: PG_CONFIG if set, otherwise the first
#    pg_config on PATH. A pg_config of another major version is not used.
# 2. Otherwise the headers of Debian's postgresql-server-dev-18, fetched once
#    into QUORVALE_CACHE_DIR by cmake/fetch-pg18-headers.sh.

set(PG_CONFIG "" CACHE FILEPATH "pg_config of the PostgreSQL 18 server to build against")
set(QUORVALE_CACHE_DIR "$ENV{HOME}/.cache/quorvale_pg" CACHE PATH
    "Folder for downloaded build and test dependencies")

set(_pg_config "${PG_CONFIG}")
if(NOT _pg_config)
  find_program(_pg_config_on_path pg_config)
  set(_pg_config "${_pg_config_on_path}")
endif()

set(PG_SERVER_INCLUDE_DIR "")
if(_pg_config)
  execute_process(COMMAND "${_pg_config}" --version
                  OUTPUT_VARIABLE _pg_version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _pg_rc)
  if(_pg_rc EQUAL 0 AND _pg_version MATCHES "^PostgreSQL 18")
    execute_process(COMMAND "${_pg_config}" --includedir-server
                    OUTPUT_VARIABLE PG_SERVER_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(STATUS "PostgreSQL server headers from ${_pg_config}: ${PG_SERVER_INCLUDE_DIR}")
  elseif(PG_CONFIG)
    message(FATAL_ERROR "PG_CONFIG=${PG_CONFIG} is '${_pg_version}', not PostgreSQL 18")
  else()
    message(STATUS "Ignoring ${_pg_config} ('${_pg_version}'): not PostgreSQL 18")
  endif()
endif()

if(NOT PG_SERVER_INCLUDE_DIR)
  message(STATUS "Fetching postgresql-server-dev-18 into ${QUORVALE_CACHE_DIR}/pg18-headers")
  execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/fetch-pg18-headers.sh" "${QUORVALE_CACHE_DIR}/pg18-headers"
    OUTPUT_VARIABLE PG_SERVER_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _fetch_rc)
  if(NOT _fetch_rc EQUAL 0)
    message(FATAL_ERROR "Could not fetch the PostgreSQL 18 server headers")
  endif()
  message(STATUS "PostgreSQL server headers: ${PG_SERVER_INCLUDE_DIR}")
endif()
