# expose_headers(<target> <path>...): the target's own code and its users
# include the headers under each path (a folder or a file of src/) as
# "<path>/<name>.h", and see nothing else of src/ through the target. Each
# target gets an include folder of its own in the build tree with links to
# those paths, so a library can include only what the libraries it links
# expose: the layers are kept by the build, not by habit.
function(expose_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
