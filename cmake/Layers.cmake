# fh_add_layer(NAME "dir1;dir2"): a static library of every .cpp under the
# given folders (but for LoadedModules folders), with the repository root and
# each folder on the include path.
function(fh_add_layer name dirs)
  set(sources "")
  set(includes ${CMAKE_SOURCE_DIR})
  foreach(d ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    # Modules the program loads when first needed are shared objects of their own.
    list(FILTER found EXCLUDE REGEX "/LoadedModules/")
    list(APPEND sources ${found})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.h)
    foreach(h ${headers})
      get_filename_component(hd ${h} DIRECTORY)
      list(APPEND includes ${hd})
    endforeach()
    list(APPEND includes ${CMAKE_SOURCE_DIR}/${d})
  endforeach()
  list(REMOVE_DUPLICATES includes)
  if(NOT sources)
    # A layer that has no modules yet still exists, so that the link line is stable.
    set(empty ${CMAKE_BINARY_DIR}/${name}_layer.cpp)
    file(WRITE ${empty} "// The ${name} layer has no modules yet.\n")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${includes})
  target_compile_options(${name} PRIVATE ${FH_WARNINGS})
endfunction()
