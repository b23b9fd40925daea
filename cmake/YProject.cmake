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

# Test sources are built for a quick compile: no optimisation and line tables
# only (enough for a failure's trace). The libraries and programs under test
# keep the build type's flags.
set(Y_TEST_COMPILE_OPTIONS -O0 -g1)

# The headers that most test files include, precompiled once per test program.
set(Y_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <string> <vector> <memory> <functional> <chrono> <thread>
  <filesystem> <fstream> <algorithm>)
set(Y_WIDGET_TEST_PRECOMPILED_HEADERS ${Y_TEST_PRECOMPILED_HEADERS} <QApplication> <QWidget> <QDialog>
  <QString> <QPointer> <QTimer> <QMessageBox> <QTest>)

# y_add_test_program(<program> <folder> <headers> <libraries...> [LABELS labels...]
#   [APART files...] [WIDGETS]): the test program <program>_tests of every
# <folder>/*_test.cpp, registered with CTest case by case. Each file is an
# object library <program>_<file> that takes settings of its own (definitions,
# include folders, libraries, dependencies). A file named in APART (one that
# replaces a function of a library or of the runtime for its own cases), or
# one with a time-out of its own (Y_TEST_TIMEOUT_<program>_<file>), is a
# program of its own by that name. Leaves every target in Y_TEST_TARGETS.
function(y_add_test_program prefix dir headers)
  cmake_parse_arguments(PARSE_ARGV 3 arg "WIDGETS" "" "LABELS;APART")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(targets)
  set(members)
  if(sources)
    # Compiles the shared headers once for the object libraries of the folder.
    set(pch ${prefix}_tests_pch)
    set(pch_source ${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp)
    if(NOT EXISTS ${pch_source})
      file(WRITE ${pch_source} "")
    endif()
    add_library(${pch} OBJECT ${pch_source})
    target_link_libraries(${pch} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    target_compile_options(${pch} PRIVATE ${Y_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${pch} PRIVATE ${${headers}})
  endif()
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    if(name IN_LIST arg_APART OR DEFINED Y_TEST_TIMEOUT_${target})
      add_executable(${target} ${src})
      y_discover_tests(${target} ${arg_LABELS})
    else()
      add_library(${target} OBJECT ${src})
      list(APPEND members ${target})
    endif()
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${dir})
    target_compile_options(${target} PRIVATE ${Y_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM ${pch})
    if(arg_WIDGETS)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    list(APPEND targets ${target})
  endforeach()
  if(members)
    add_executable(${prefix}_tests)
    target_link_libraries(${prefix}_tests PRIVATE ${members} ${arg_UNPARSED_ARGUMENTS})
    y_discover_tests(${prefix}_tests ${arg_LABELS})
    list(APPEND targets ${prefix}_tests)
  endif()
  set(Y_TEST_TARGETS ${targets} PARENT_SCOPE)
endfunction()

# y_add_tests(<library> <folder> [libraries...] [LABELS labels...] [APART files...]):
# the test program of <folder>/*_test.cpp (see y_add_test_program), linked
# against <library>, GoogleTest's main and the libraries.
function(y_add_tests lib dir)
  y_add_test_program(${lib} ${dir} Y_TEST_PRECOMPILED_HEADERS ${lib} GTest::gtest GTest::gtest_main ${ARGN})
endfunction()

# y_add_library(<name> [deps...] [LABELS labels...] [APART files...]): a static
# library of every *.cpp in the current folder, its headers included as
# "<folder>/<file>.h" from ylibs/, and its tests, which get the labels.
function(y_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;APART")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/ylibs)
  target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  y_add_tests(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests LABELS ${arg_LABELS} APART ${arg_APART})
endfunction()

# y_add_widget_tests(<prefix> <folder> <libraries...> [LABELS labels...] [APART files...]):
# the Qt test program <prefix>_tests of <folder>/*_test.cpp (see
# y_add_test_program), linked against the libraries (one of them brings the
# shared test main), run under the offscreen platform. Its targets are left in
# Y_WIDGET_TESTS for further settings.
function(y_add_widget_tests prefix dir)
  y_add_test_program(${prefix} ${dir} Y_WIDGET_TEST_PRECOMPILED_HEADERS ${ARGN} WIDGETS)
  set(Y_WIDGET_TESTS ${Y_TEST_TARGETS} PARENT_SCOPE)
endfunction()

# y_without_sanitizers(<target>): builds a library that is preloaded into a
# program under test without the sanitizers: it is loaded ahead of their runtime.
function(y_without_sanitizers target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-fsanitize")
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}" LINK_OPTIONS "")
endfunction()
