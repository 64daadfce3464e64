# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file> -DREFUSED=<regex> -P CheckNotLinked.cmake
#
# A program needs no shared library whose name starts with what <regex>
# matches (such as "(libicu|libzip)"): reads the program's dynamic section
# with `objdump -p` and fails naming the libraries found.

cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "${PROGRAM} is not built")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed (${result})")
endif()
string(REGEX MATCHALL "NEEDED +${REFUSED}[^\n]*" found "${headers}")
if(found)
  message(FATAL_ERROR "${PROGRAM} needs ${found}")
endif()
