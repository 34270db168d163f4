# Run by ctest with -DSOURCE_DIR=<the tree>. Fails when a test folder lists
# its tests with gtest_discover_tests directly: that listing would get
# GoogleTest's default time-out of five seconds, too short on a loaded
# machine, instead of the one pm_discover_tests gives every folder.
file(GLOB_RECURSE lists "${SOURCE_DIR}/tests/*CMakeLists.txt")
set(direct "")
foreach(list IN LISTS lists)
  file(STRINGS "${list}" calls REGEX "^[ \t]*gtest_discover_tests[ \t]*\\(")
  if(calls)
    list(APPEND direct "${list}")
  endif()
endforeach()
if(direct)
  message(FATAL_ERROR "List the tests with pm_discover_tests in: ${direct}")
endif()
