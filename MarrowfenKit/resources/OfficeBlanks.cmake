# Makes the blank office documents "Blank.docx", "Blank.xlsx" and
# "Blank.pptx" from the Office Open XML parts in office/<kind>/: each is a
# zip of its parts, "[Content_Types].xml" first, with fixed dates so that
# every build makes the same bytes. They go to <output>/Templates/.
#
# office_blanks(<target> <output folder>)
function(office_blanks target output)
  set(parts_root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/office)
  set(blanks)
  foreach(kind docx xlsx pptx)
    file(GLOB_RECURSE parts RELATIVE ${parts_root}/${kind} CONFIGURE_DEPENDS ${parts_root}/${kind}/*)
    list(REMOVE_ITEM parts "[Content_Types].xml")
    list(SORT parts)
    list(PREPEND parts "[Content_Types].xml")
    set(depends)
    foreach(part ${parts})
      list(APPEND depends ${parts_root}/${kind}/${part})
    endforeach()
    set(blank ${output}/Templates/Blank.${kind})
    add_custom_command(OUTPUT ${blank}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output}/Templates
        COMMAND ${CMAKE_COMMAND} -E tar cf ${blank} --format=zip --mtime=2024-01-01 -- ${parts}
        WORKING_DIRECTORY ${parts_root}/${kind}
        DEPENDS ${depends}
        COMMENT "Making Blank.${kind}"
        VERBATIM)
    list(APPEND blanks ${blank})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${blanks})
endfunction()
