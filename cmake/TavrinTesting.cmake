# GoogleTest built from Debian's sources with the cross compiler; tests run under
# wine64 in this build tree's own prefix (see tools/wine).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(TAVRIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine/run ${CMAKE_BINARY_DIR})

include(GoogleTest)

# The build tree as Wine sees it (drive Z: is the Linux root), for tests that
# install or read build outputs.
string(REPLACE "/" "\\\\" TAVRIN_WIN_BINARY_DIR "Z:${CMAKE_BINARY_DIR}")
string(REPLACE "/" "\\\\" TAVRIN_WIN_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")

# tavrin_add_test(NAME SOURCES ... [LIBS ...] [SERIAL])
# SERIAL tests share the prefix's settings folder, program folder or desktop and
# never run beside each other.
function(tavrin_add_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVRIN_WIN_BINARY_DIR="${TAVRIN_WIN_BINARY_DIR}"
    TAVRIN_WIN_SOURCE_DIR="${TAVRIN_WIN_SOURCE_DIR}")
  set(props LABELS ${name})
  if(T_SERIAL)
    list(APPEND props RESOURCE_LOCK tavrin_prefix_state)
    set_target_properties(${name} PROPERTIES TAVRIN_SERIAL ON)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()

# tavrin_add_locale_test(TARGET LOCALE FILTER)
# Runs the tests of TARGET matching FILTER once more under LC_ALL=LOCALE. Wine
# takes a process's user language and ANSI code page from it, and processes
# the test starts inherit it. Two first starts under another locale at once
# have hung Wine here, so these runs take turns (lock tavrin_locale).
function(tavrin_add_locale_test target locale filter)
  set(test_name "${target}[${locale}]:${filter}")
  add_test(NAME ${test_name} COMMAND ${target} --gtest_filter=${filter})
  get_target_property(serial ${target} TAVRIN_SERIAL)
  set(locks tavrin_locale)
  if(serial)
    list(APPEND locks tavrin_prefix_state)
  endif()
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "LC_ALL=${locale}" LABELS ${target}
                       RESOURCE_LOCK "${locks}")
endfunction()
