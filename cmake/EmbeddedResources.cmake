# embed_resources(<target>): appends the resource archive built from
# resources/ to the target's executable after every link.
set(EMBEDDED_RESOURCES_FOLDER ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH EMBEDDED_RESOURCES_FOLDER)

function(embed_resources target)
  set(list_file ${EMBEDDED_RESOURCES_FOLDER}/resources.list)
  # Any change below resources/ relinks the target, and with it appends the
  # archive anew.
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${EMBEDDED_RESOURCES_FOLDER}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resource_files})
  add_dependencies(${target} resource-pack)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND resource-pack append $<TARGET_FILE:${target}> ${list_file}
    COMMENT "Appending the resources to ${target}"
    VERBATIM)
endfunction()
