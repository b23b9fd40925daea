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
# only (enough for a failure's trace), position independent as Qt needs, so
# that they share one precompiled header. The libraries and programs under
# test keep the build type's flags.
set(Y_TEST_COMPILE_OPTIONS -O0 -g1 -fPIC)

# Test programs link with lld where it is installed: it links them several
# times faster than the default linker. They are not position independent
# executables: under the sanitizers, the loader's relocations of a PIE take a
# third of each case's start, and CTest starts one process per case.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld Y_LINK_WITH_LLD)
check_linker_flag(CXX -no-pie Y_LINK_NO_PIE)

# The headers that most test files include, precompiled once for every test
# program, one set without Qt and one with its widgets. GCC takes such a header
# where the macros differ only in what it does not use.
set(Y_TEST_HEADERS <gtest/gtest.h> <string> <vector> <memory> <functional> <chrono> <thread> <filesystem>
  <fstream> <algorithm>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/y_test_headers.cpp CONTENT "")
  add_library(y_test_headers OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/y_test_headers.cpp)
  target_link_libraries(y_test_headers PRIVATE GTest::gtest)
  target_precompile_headers(y_test_headers PRIVATE ${Y_TEST_HEADERS})
  add_library(y_widget_test_headers OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/y_test_headers.cpp)
  target_link_libraries(y_widget_test_headers PRIVATE GTest::gtest Qt6::Widgets)
  target_precompile_headers(y_widget_test_headers PRIVATE ${Y_TEST_HEADERS} <QApplication> <QWidget> <QDialog>
    <QString> <QPointer> <QTimer> <QMessageBox>)
  target_compile_options(y_test_headers PRIVATE ${Y_TEST_COMPILE_OPTIONS})
  target_compile_options(y_widget_test_headers PRIVATE ${Y_TEST_COMPILE_OPTIONS})
endif()

function(y_test_linker target)
  if(Y_LINK_WITH_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
  if(Y_LINK_NO_PIE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# y_add_test_program(<program> <folder> <headers> <libraries...> [LABELS labels...]
#   [APART files...]): the test program <program>_tests of every
# <folder>/*_test.cpp, registered with CTest case by case. Each file is an
# object library <program>_<file> that takes settings of its own (definitions,
# include folders, libraries, dependencies). A file named in APART (one that
# replaces a function of a library or of the runtime for its own cases), or
# one with a time-out of its own (Y_TEST_TIMEOUT_<program>_<file>), is a
# program of its own by that name. Leaves every target in Y_TEST_TARGETS.
function(y_add_test_program prefix dir headers)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LABELS;APART")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(targets)
  set(members)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    if(name IN_LIST arg_APART OR DEFINED Y_TEST_TIMEOUT_${target})
      add_executable(${target} ${src})
      y_test_linker(${target})
      y_discover_tests(${target} ${arg_LABELS})
    else()
      add_library(${target} OBJECT ${src})
      list(APPEND members ${target})
    endif()
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${dir})
    target_compile_options(${target} PRIVATE ${Y_TEST_COMPILE_OPTIONS})
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    if(TARGET ${headers})
      target_precompile_headers(${target} REUSE_FROM ${headers})
    endif()
    # moc runs only for a file that includes its output.
    file(STRINGS ${src} moc_includes REGEX "^#include \"${name}\\.moc\"")
    if(moc_includes)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    list(APPEND targets ${target})
  endforeach()
  if(members)
    add_executable(${prefix}_tests)
    target_link_libraries(${prefix}_tests PRIVATE ${members} ${arg_UNPARSED_ARGUMENTS})
    y_test_linker(${prefix}_tests)
    y_discover_tests(${prefix}_tests ${arg_LABELS})
    list(APPEND targets ${prefix}_tests)
  endif()
  set(Y_TEST_TARGETS ${targets} PARENT_SCOPE)
endfunction()

# y_add_tests(<library> <folder> [libraries...] [LABELS labels...] [APART files...]):
# the test program of <folder>/*_test.cpp (see y_add_test_program), linked
# against <library>, GoogleTest's main and the libraries.
function(y_add_tests lib dir)
  y_add_test_program(${lib} ${dir} y_test_headers ${lib} GTest::gtest GTest::gtest_main ${ARGN})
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
  y_add_test_program(${prefix} ${dir} y_widget_test_headers ${ARGN})
  set(Y_WIDGET_TESTS ${Y_TEST_TARGETS} PARENT_SCOPE)
endfunction()

# y_without_sanitizers(<target>): builds a library that is preloaded into a
# program under test without the sanitizers: it is loaded ahead of their runtime.
function(y_without_sanitizers target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-fsanitize")
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}" LINK_OPTIONS "")
endfunction()
