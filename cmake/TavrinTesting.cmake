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

# The environment of a test that changes what the machine holds (settings
# folder, program folder, registry, desktop, named objects): tools/wine/run
# gives each such test a Wine lane, a whole machine, to itself for its run.
set(TAVRIN_OWN_LANE TAVRIN_WINE_LANE=any)

# tavrin_add_test(NAME SOURCES ... [LIBS ...] [SERIAL] [LOCK RESOURCE])
# SERIAL tests change the machine; each runs in a lane of its own. A lane
# does not separate what lies outside the prefix, such as the build tree's
# bin folder: tests that write there name a LOCK and take turns.
function(tavrin_add_test name)
  cmake_parse_arguments(T "SERIAL" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVRIN_WIN_BINARY_DIR="${TAVRIN_WIN_BINARY_DIR}"
    TAVRIN_WIN_SOURCE_DIR="${TAVRIN_WIN_SOURCE_DIR}")
  set(props LABELS ${name})
  if(T_SERIAL)
    list(APPEND props ENVIRONMENT ${TAVRIN_OWN_LANE})
    set_target_properties(${name} PROPERTIES TAVRIN_SERIAL ON)
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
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
  set(environment "LC_ALL=${locale}")
  if(serial)
    list(APPEND environment ${TAVRIN_OWN_LANE})
  endif()
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" LABELS ${target}
                       RESOURCE_LOCK tavrin_locale)
endfunction()

# tavrin_test_costs(TARGET TEST SECONDS [TEST SECONDS ...])
# What the named tests of TARGET take, for CTest to start the long ones first
# until its own timings of an earlier run take over: a run that started them
# last would end with one of them running alone.
function(tavrin_test_costs target)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
  set(content "")
  while(ARGN)
    list(POP_FRONT ARGN test seconds)
    string(APPEND content
      "list(FIND ${target}_TESTS [==[${test}]==] found)\n"
      "if(NOT found EQUAL -1)\n"
      "  set_tests_properties([==[${test}]==] PROPERTIES COST ${seconds})\n"
      "endif()\n")
  endwhile()
  file(WRITE ${file} "${content}")
  # After the discovery's own file, which lists the tests.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
