# Unicode-faithful plain text of RTF documents, with its tests and fuzz
# target; its benchmark runs beside the converter's, in bench/. Included
# from the subsystem's CMakeLists.txt.
add_library(quorvale_rtf_text OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/rtf_to_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_codepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_keywords.cpp)
target_include_directories(quorvale_rtf_text PUBLIC ${CMAKE_CURRENT_LIST_DIR})

quorvale_unit_test(rtf_to_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/rtf_to_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/rtf_to_text_fidelity_test.cpp
  LIBS quorvale_rtf_text)
target_compile_definitions(rtf_to_text_test PRIVATE
  RTF_TEXT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/tests/fixtures")

if(QUORVALE_FUZZ)
  quorvale_fuzz_target(fuzz_rtf_to_text
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_rtf_to_text.cpp
    LIBS quorvale_rtf_text)
endif()
