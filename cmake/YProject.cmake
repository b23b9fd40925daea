# y_discover_tests(<target> [labels...]): registers the GoogleTest cases of
# <target> with CTest, under the offscreen platform, with the given labels
# (`ctest -L`). The target joins the global list Y_TESTS_<label> of each.
# Each case may take 180 s, or Y_TEST_TIMEOUT_<target> when that is set.
function(y_discover_tests target)
  set(timeout 180)
  if(DEFINED Y_TEST_TIMEOUT_${target})
    set(timeout ${Y_TEST_TIMEOUT_${target}})
  endif()
  set(properties TIMEOUT ${timeout} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARGN)
    list(APPEND properties LABELS ${ARGN})
  endif()
  foreach(label IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY Y_TESTS_${label} ${target})
  endforeach()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# y_add_tests(<library> <folder> [libraries...] [LABELS labels...]): one test
# executable per <folder>/*_test.cpp, linked against <library>, GoogleTest and
# the libraries, registered with CTest.
function(y_add_tests lib dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${lib}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gtest_main ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${dir})
    y_discover_tests(${target} ${arg_LABELS})
  endforeach()
endfunction()

# y_add_library(<name> [deps...] [LABELS labels...]): a static library of every
# *.cpp in the current folder, its headers included as "<folder>/<file>.h" from
# ylibs/, and its tests, which get the labels.
function(y_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/ylibs)
  target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  y_add_tests(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests LABELS ${arg_LABELS})
endfunction()

# y_add_widget_tests(<prefix> <folder> <libraries...> [LABELS labels...]): one
# Qt test executable per <folder>/*_test.cpp, named <prefix>_<file>, linked
# against the libraries (one of them brings the shared test main), run under
# the offscreen platform. The targets are left in Y_WIDGET_TESTS for further
# settings.
function(y_add_widget_tests prefix dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LABELS")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(targets)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${dir})
    y_discover_tests(${target} ${arg_LABELS})
    list(APPEND targets ${target})
  endforeach()
  set(Y_WIDGET_TESTS ${targets} PARENT_SCOPE)
endfunction()

# y_without_sanitizers(<target>): builds a library that is preloaded into a
# program under test without the sanitizers: it is loaded ahead of their runtime.
function(y_without_sanitizers target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-fsanitize")
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}" LINK_OPTIONS "")
endfunction()
