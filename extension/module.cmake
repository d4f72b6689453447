# The extension library itself. Included after the subsystems are defined.
include(${PROJECT_SOURCE_DIR}/cmake/PostgresServer.cmake)

add_library(quorvale_pg MODULE
  ${CMAKE_CURRENT_LIST_DIR}/quorvale_pg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtf_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtf_to_text_function.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_seam_postgres.cpp)
set_target_properties(quorvale_pg PROPERTIES PREFIX "")
target_include_directories(quorvale_pg SYSTEM PRIVATE ${PG_SERVER_INCLUDE_DIR})
target_include_directories(quorvale_pg PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_options(quorvale_pg PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map)
set_target_properties(quorvale_pg PROPERTIES LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)
target_link_libraries(quorvale_pg PRIVATE quorvale_diagnostics quorvale_rtf quorvale_rtf_text quorvale_raster quorvale_share)
