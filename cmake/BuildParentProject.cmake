# Configures cmake/parent-project, which takes Halvane in with
# add_subdirectory, and builds its target halvane_parts: what a build makes of
# Halvane's own files besides compiling them. Fails with the step's output
# when either step fails.
#
#   cmake -DHALVANE_ROOT=<source> -DBUILD_DIR=<folder> -DGENERATOR=<generator>
#         -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> [-DLAUNCHER=<ccache>]
#         -P BuildParentProject.cmake

set(configure ${CMAKE_COMMAND} -S ${HALVANE_ROOT}/cmake/parent-project -B ${BUILD_DIR} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DHALVANE_ROOT=${HALVANE_ROOT} -DHALVANE_TESTS=OFF)
if(LAUNCHER)
  list(APPEND configure -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()

foreach(step configure build)
  if(step STREQUAL "build")
    set(command ${CMAKE_COMMAND} --build ${BUILD_DIR} --target halvane_parts)
  else()
    set(command ${configure})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Halvane as part of a parent project: the ${step} step failed (${result}):\n${output}")
  endif()
endforeach()
message(STATUS "Halvane configures and builds as part of a parent project")
