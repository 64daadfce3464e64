# cmake -DSOURCE_DIR=<repo> -P CheckRoleFolders.cmake
#
# The application's role folders include only the folders below them
# (README.md, "The application's role folders"): lowest first, base,
# Desktop, work, model, actions, widgets, panels, rename, menus, update,
# windows, application. The shared widgets use Qt Widgets only: nothing
# under widgets/ includes another role folder or one of our libraries.
# Fails naming every include that breaks the rule.

cmake_minimum_required(VERSION 3.25)
set(order base Desktop work model actions widgets panels rename menus update windows application)
set(failures)
foreach(role IN LISTS order)
  list(FIND order ${role} own)
  file(GLOB files ${SOURCE_DIR}/Marrowfen/include/Marrowfen/${role}/* ${SOURCE_DIR}/Marrowfen/src/${role}/*)
  foreach(file IN LISTS files)
    string(REPLACE "${SOURCE_DIR}/" "" shown ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      if(name MATCHES "^Marrowfen/([A-Za-z]+)/")
        set(folder ${CMAKE_MATCH_1})
        list(FIND order ${folder} other)
        if(other GREATER own OR (role STREQUAL "widgets" AND NOT folder STREQUAL "widgets"))
          list(APPEND failures "${shown}: ${line}")
        endif()
      elseif(role STREQUAL "widgets")
        list(APPEND failures "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "includes that point up between role folders, or out of widgets/:\n${text}")
endif()
message(STATUS "every include between role folders points down")
