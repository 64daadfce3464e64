# cmake -DSOURCE_DIR=<repo> -DWIDGETS_DIR=<Qt's QtWidgets include folder> -P CheckNoWidgets.cmake
#
# The application's model, file work and actions stay free of widgets: no
# file in Marrowfen's model/, work/ or actions/ folders (headers and sources)
# includes a QtWidgets header, directly or through the application's own
# headers it includes. Fails naming the first chain that reaches one.

cmake_minimum_required(VERSION 3.25)
set(include_root ${SOURCE_DIR}/Marrowfen/include)
file(GLOB widget_headers RELATIVE ${WIDGETS_DIR} ${WIDGETS_DIR}/Q*)
if(NOT widget_headers)
  message(FATAL_ERROR "no QtWidgets headers found in ${WIDGETS_DIR}")
endif()

# The includes of one file: "Marrowfen/..." ones resolved to files, the
# others as written.
function(includes_of file out_own out_other)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(own)
  set(other)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
    if(name MATCHES "^Marrowfen/" AND EXISTS ${include_root}/${name})
      list(APPEND own ${include_root}/${name})
    else()
      list(APPEND other ${name})
    endif()
  endforeach()
  set(${out_own} ${own} PARENT_SCOPE)
  set(${out_other} ${other} PARENT_SCOPE)
endfunction()

set(failures)
foreach(role model work actions)
  file(GLOB_RECURSE starts ${include_root}/Marrowfen/${role}/*.h ${SOURCE_DIR}/Marrowfen/src/${role}/*.cpp)
  foreach(start IN LISTS starts)
    # A breadth-first walk over the application's own headers, each with the
    # chain that led to it.
    set(queue ${start})
    set(seen ${start})
    set(chain_${start} ${start})
    while(queue)
      list(POP_FRONT queue file)
      includes_of(${file} own other)
      foreach(name IN LISTS other)
        string(REGEX REPLACE "^QtWidgets/" "" bare "${name}")
        if(name MATCHES "^QtWidgets" OR bare IN_LIST widget_headers)
          string(REPLACE ";" " -> " path "${chain_${file}}")
          list(APPEND failures "${path} -> <${name}>")
        endif()
      endforeach()
      foreach(next IN LISTS own)
        if(NOT next IN_LIST seen)
          list(APPEND seen ${next})
          list(APPEND queue ${next})
          set(chain_${next} ${chain_${file}} ${next})
        endif()
      endforeach()
    endwhile()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  string(REPLACE "${SOURCE_DIR}/" "" failures "${failures}")
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "widgets reached from model/, work/ or actions/:\n${text}")
endif()
message(STATUS "model/, work/ and actions/ include no QtWidgets header")
