# Source collection by folder convention, so that adding a file never needs an edit here:
#   src/platform/**            -> tess_core
#   src/<subsystem>/core/**    -> tess_core
#   everything else under src/ -> tess_widgets (src/main.cpp excepted)

function(tess_collect_sources out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tess_collect_core_sources out srcdir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${srcdir}/*/core/*.cpp" "${srcdir}/*/core/*.h")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tess_collect_widget_sources out srcdir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${srcdir}/*.cpp" "${srcdir}/*.h")
  set(kept "")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${srcdir}" "${f}")
    if(rel MATCHES "^platform/" OR rel MATCHES "/core/" OR rel STREQUAL "main.cpp")
      continue()
    endif()
    list(APPEND kept "${f}")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
