# Shared build settings and the helpers every module's CMakeLists.txt uses.

set(HALVANE_WARNINGS -Wall -Wextra)
# GCC 12 reports impossible overlaps in inlined std::string concatenation at
# -O2 (GCC bug 105651); the warning is wrong there and nowhere useful here.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND HALVANE_WARNINGS -Wno-restrict)
endif()

# The source and build folders' paths stay out of what is built (debug
# information, file names in messages): an installation names neither, and
# ccache shares results between checkouts in different folders.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

if(HALVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Line tables are all a sanitizer report needs (file and line of each
  # frame); full debug information costs a third of the compile time.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-g1)
  endif()
endif()

# halvane_qt_precompiled_headers(<target> [TEST])
# Qt's headers are most of what each source of a Qt target parses; one
# precompiled header per target parses them once. TEST adds QtTest.
function(halvane_qt_precompiled_headers target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  set(headers <QtCore> <QtGui> <QtWidgets> <functional> <memory> <optional> <string> <vector>)
  if(ARG_TEST)
    list(APPEND headers <QtTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# halvane_library(<Module> [QT] LINKS <targets...>)
# A library built from <Module>/src/*.cpp with its public headers in
# <Module>/include/<Module>/. Sources and headers are globbed so that adding a
# file needs no edit here (and moc sees QObject classes in public headers).
function(halvane_library name)
  cmake_parse_arguments(ARG "QT" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${HALVANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# halvane_tests(<Module> [QT] LINKS <targets...>)
# One test binary per module from <Module>/tests/*.cpp (GoogleTest, or QtTest
# with the QT flag), each test case registered with CTest.
function(halvane_tests name)
  cmake_parse_arguments(ARG "QT" "" "LINKS" ${ARGN})
  if(NOT HALVANE_TESTS OR HALVANE_FUZZ)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT sources)
    return()
  endif()
  set(test_target ${name}Tests)
  add_executable(${test_target} ${sources})
  target_compile_options(${test_target} PRIVATE ${HALVANE_WARNINGS})
  target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                    ${PROJECT_SOURCE_DIR}/testsupport)
  target_compile_definitions(${test_target} PRIVATE
      HALVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      HALVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_QT)
    set_target_properties(${test_target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${test_target} PRIVATE ${name} ${ARG_LINKS} Qt6::Test)
    add_test(NAME ${test_target} COMMAND ${test_target})
    set_tests_properties(${test_target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
  else()
    target_link_libraries(${test_target} PRIVATE ${name} ${ARG_LINKS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${test_target} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "LANG=C.UTF-8")
  endif()
endfunction()

# halvane_bundle(<BundleName> <source folder>)
# Copies a resource bundle folder beside the executables at build time, and
# installs it into the installation's resource folder.
function(halvane_bundle bundle source)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
  add_custom_target(${bundle}_bundle ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${HALVANE_BUNDLE_DIR}/${bundle}
      DEPENDS ${files}
      COMMENT "Copying resource bundle ${bundle}")
  install(DIRECTORY ${HALVANE_BUNDLE_DIR}/${bundle} DESTINATION ${HALVANE_INSTALL_RESOURCES_DIR})
endfunction()

if(HALVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
