# cmake -DNM=<nm> -DSOURCE_DIR=<repo> -DPRODUCTS=<file;file...> -P CheckNoDoubles.cmake
#
# The test doubles stay out of the product: no symbol of a class declared in
# a module's doubles/ folder, and none of a class named Fake..., is in the
# programs and the file manager's module that are installed. Reads each
# file's symbols with `nm -C`; fails naming the file and the first symbols
# found.

cmake_minimum_required(VERSION 3.25)

# The classes the doubles' headers declare.
file(GLOB_RECURSE headers ${SOURCE_DIR}/*/doubles/include/*.h)
set(names Fake[A-Za-z0-9_]*)
foreach(header IN LISTS headers)
  file(STRINGS ${header} lines REGEX "^(class|struct) [A-Za-z0-9_]+")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^(class|struct) ([A-Za-z0-9_]+).*" "\\2" name "${line}")
    list(APPEND names ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(JOIN names "|" alternatives)
set(pattern "(Marrowfen|MarrowfenKit|MarrowfenSync|Platform|Plinthwork|KindredKit)::(${alternatives})([^A-Za-z0-9_]|$)")

if(NOT PRODUCTS)
  message(FATAL_ERROR "no products to check")
endif()
set(failed FALSE)
foreach(product IN LISTS PRODUCTS)
  if(NOT EXISTS ${product})
    message(FATAL_ERROR "${product} is not built")
  endif()
  get_filename_component(name ${product} NAME)
  set(symbols ${CMAKE_CURRENT_BINARY_DIR}/${name}.symbols)
  execute_process(COMMAND ${NM} -C ${product} OUTPUT_FILE ${symbols} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -C ${product} failed (${result})")
  endif()
  file(STRINGS ${symbols} found REGEX "${pattern}")
  file(REMOVE ${symbols})
  if(found)
    list(LENGTH found count)
    list(SUBLIST found 0 10 first)
    list(JOIN first "\n  " shown)
    message(SEND_ERROR "${product} holds ${count} symbols of test doubles, among them:\n  ${shown}")
    set(failed TRUE)
  else()
    message(STATUS "${name}: no test double")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "test doubles in the product")
endif()
