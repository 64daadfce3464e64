# cmake -DSOURCE_DIR=<repo> -P CheckCatchAll.cmake
#
# A catch-all handler stands only where nothing may pass: at the edge of a
# thread, a forked child, a C library's callback or a C entry point
# (README.md, "Errors"). Each one opens with a comment that names that
# boundary ("// Boundary ..."), says what it keeps alive and where the error
# is reported. Fails naming every file with a catch-all without one.

cmake_minimum_required(VERSION 3.25)
set(failures)
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${SOURCE_DIR}/Platform/*.cpp ${SOURCE_DIR}/Platform/*.h
     ${SOURCE_DIR}/MarrowfenKit/*.cpp ${SOURCE_DIR}/MarrowfenKit/*.h
     ${SOURCE_DIR}/KindredKit/*.cpp ${SOURCE_DIR}/KindredKit/*.h
     ${SOURCE_DIR}/Plinthwork/*.cpp ${SOURCE_DIR}/Plinthwork/*.h
     ${SOURCE_DIR}/Marrowfen/*.cpp ${SOURCE_DIR}/Marrowfen/*.h
     ${SOURCE_DIR}/MarrowfenSync/*.cpp ${SOURCE_DIR}/MarrowfenSync/*.h
     ${SOURCE_DIR}/testsupport/*.cpp ${SOURCE_DIR}/testsupport/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/fuzz/*.cpp)
foreach(file IN LISTS files)
  file(READ ${file} text)
  string(REGEX MATCHALL "catch[ \t]*\\([ \t]*\\.\\.\\.[ \t]*\\)" all "${text}")
  list(LENGTH all total)
  if(total EQUAL 0)
    continue()
  endif()
  string(REGEX MATCHALL "catch \\(\\.\\.\\.\\) {[ \t]*\n[ \t]*// Boundary" named "${text}")
  list(LENGTH named commented)
  if(NOT total EQUAL commented)
    string(REPLACE "${SOURCE_DIR}/" "" shown ${file})
    math(EXPR missing "${total} - ${commented}")
    list(APPEND failures "${shown}: ${missing} of ${total}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "catch (...) without a \"// Boundary\" comment on its first line:\n${text}")
endif()
message(STATUS "every catch (...) names its boundary")
