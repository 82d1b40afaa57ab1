# dbsuite_window_test(program title [DATABASES folder])
# Adds the CTest test window_<program>: the program's real executable is started under a virtual
# X server, in a fresh folder holding a copy of every .mdb file of the folder (default: the built
# samples, DBSUITE_SAMPLE_DIR, when set; none otherwise), and passes when its window titled exactly
# `title` shows within 30 seconds (real_window.sh beside this file).
#
# Every test that starts its own X server (these, the AT-SPI and the install checks) holds the
# CTest resource lock DBSUITE_X_LOCK, so that no two servers start, and no program waits for its
# first window, beside another such test on a busy machine.
#
# Where the tests have a server, each program that opens the samples is also started over one
# (window_<program>_on_server): its window must show without a box, as over the files.
set(DBSUITE_X_LOCK x_server)
function(dbsuite_window_test program title)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DATABASES" "")
  set(databases "${arg_DATABASES}")
  if(NOT databases AND DEFINED DBSUITE_SAMPLE_DIR)
    set(databases "${DBSUITE_SAMPLE_DIR}")
  endif()
  if(NOT databases)
    set(databases "-")
  endif()
  add_test(NAME window_${program}
    COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/real_window.sh
            $<TARGET_FILE:${program}> ${title} ${databases})
  set_tests_properties(window_${program} PROPERTIES TIMEOUT 60 LABELS window
                                               RESOURCE_LOCK ${DBSUITE_X_LOCK})
  # The same window over a throwaway server holding the samples (DBSUITE_SERVER set, no file in
  # the folder): window_<program>_on_server, where the tests have a server (tests/CMakeLists.txt).
  if(DBSUITE_TEST_SERVER AND NOT databases STREQUAL "-")
    add_test(NAME window_${program}_on_server
      COMMAND $<TARGET_FILE:server_run> bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/real_window.sh
              $<TARGET_FILE:${program}> ${title} -)
    set_tests_properties(window_${program}_on_server PROPERTIES TIMEOUT 120 LABELS window
                         RESOURCE_LOCK "${DBSUITE_X_LOCK};postgresql_server")
  endif()
endfunction()
