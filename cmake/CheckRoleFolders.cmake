# cmake -DSOURCE_DIR=<repo> -P CheckRoleFolders.cmake
#
# The application's role folders include only the folders below them
# (README.md, "The application's role folders"): lowest first, Desktop,
# work, model, actions, widgets, panels, rename, menus, update, windows,
# application. model/Observable.h, the observable value, may be included
# from anywhere. Fails naming every include that points up.

cmake_minimum_required(VERSION 3.25)
set(order Desktop work model actions widgets panels rename menus update windows application)
set(failures)
foreach(role IN LISTS order)
  list(FIND order ${role} own)
  file(GLOB files ${SOURCE_DIR}/Marrowfen/include/Marrowfen/${role}/* ${SOURCE_DIR}/Marrowfen/src/${role}/*)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"Marrowfen/[A-Za-z]+/[A-Za-z]+\\.h\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"Marrowfen/([A-Za-z]+)/([A-Za-z]+)\\.h\".*" "\\1;\\2" target "${line}")
      list(GET target 0 folder)
      list(GET target 1 name)
      list(FIND order ${folder} other)
      if(other GREATER own AND NOT (folder STREQUAL "model" AND name STREQUAL "Observable"))
        string(REPLACE "${SOURCE_DIR}/" "" shown ${file})
        list(APPEND failures "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "includes that point up between role folders:\n${text}")
endif()
message(STATUS "every include between role folders points down")
