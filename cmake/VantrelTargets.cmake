# One library target per subsystem folder. Sources are picked up by glob so that
# adding a file to a subsystem needs no change here.
function(vantrel_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per tests/<subsystem> folder (called from its CMakeLists),
# with every *_test.cpp in it, and its main.cpp when it has one (or the one
# named by MAIN <file>, to share another suite's start-up).
# TIMEOUT <seconds> gives each case longer than the usual 300 seconds.
# Each case becomes its own CTest entry.
function(vantrel_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 SUITE "" "MAIN;TIMEOUT" "")
  if(NOT SUITE_TIMEOUT)
    set(SUITE_TIMEOUT 300)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  # A subfolder with a CMakeLists.txt of its own is a suite of its own.
  file(GLOB sub_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub_list ${sub_lists})
    get_filename_component(sub_dir ${sub_list} DIRECTORY)
    add_subdirectory(${sub_dir})
  endforeach()
  if(NOT sources)
    return()
  endif()
  # A suite that needs its own start-up (the toolkit's, say) brings main.cpp.
  set(main_library GTest::gtest_main)
  if(NOT SUITE_MAIN AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    set(SUITE_MAIN ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  endif()
  if(SUITE_MAIN)
    list(APPEND sources ${SUITE_MAIN})
    set(main_library "")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${SUITE_UNPARSED_ARGUMENTS} test_support ${main_library} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${SUITE_TIMEOUT})
endfunction()
