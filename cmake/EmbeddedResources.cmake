# embed_resources(<target> [TEXTS_ONLY]): appends the resource archive built
# from resources/ to the target's executable after every link: the launcher's
# whole set, or with TEXTS_ONLY the text catalogue alone (strings.list), for a
# program without the window.
set(EMBEDDED_RESOURCES_FOLDER ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH EMBEDDED_RESOURCES_FOLDER)
set(EMBEDDED_TEXT_LISTS ${EMBEDDED_RESOURCES_FOLDER}/strings.list)
set(EMBEDDED_RESOURCE_LISTS ${EMBEDDED_TEXT_LISTS} ${EMBEDDED_RESOURCES_FOLDER}/resources.list)

# The skin's image pack is built, not stored: png-pack makes it from
# resources/skin/pack.list and the pictures there, and a generated list puts
# it into the archive as RCDATA 1. Without pack.list there is no pack.
set(GENERATED_RESOURCES_FOLDER ${PROJECT_BINARY_DIR}/resources)
file(GLOB IMAGE_PACK_LIST CONFIGURE_DEPENDS ${EMBEDDED_RESOURCES_FOLDER}/skin/pack.list)
if(IMAGE_PACK_LIST AND LAUNCHER_WINDOW)
  set(IMAGE_PACK ${GENERATED_RESOURCES_FOLDER}/image-pack.bin)
  file(GLOB_RECURSE skin_pictures CONFIGURE_DEPENDS ${EMBEDDED_RESOURCES_FOLDER}/skin/*.png)
  add_custom_command(OUTPUT ${IMAGE_PACK}
    COMMAND png-pack ${IMAGE_PACK} --list ${IMAGE_PACK_LIST}
    DEPENDS ${IMAGE_PACK_LIST} ${skin_pictures}
    COMMENT "Packing the skin pictures"
    VERBATIM)
  add_custom_target(image-pack DEPENDS ${IMAGE_PACK})
  file(CONFIGURE OUTPUT ${GENERATED_RESOURCES_FOLDER}/generated.list
    CONTENT "# Made by the build: resources built from resources/.\nRCDATA 1 image-pack.bin\n")
  list(APPEND EMBEDDED_RESOURCE_LISTS ${GENERATED_RESOURCES_FOLDER}/generated.list)
endif()

function(embed_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 embed "TEXTS_ONLY" "" "")
  set(lists ${EMBEDDED_RESOURCE_LISTS})
  if(embed_TEXTS_ONLY)
    set(lists ${EMBEDDED_TEXT_LISTS})
  endif()
  # Any change below resources/ relinks the target, and with it appends the
  # archive anew.
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${EMBEDDED_RESOURCES_FOLDER}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resource_files})
  add_dependencies(${target} resource-pack)
  if(TARGET image-pack AND NOT embed_TEXTS_ONLY)
    add_dependencies(${target} image-pack)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${IMAGE_PACK})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND resource-pack append $<TARGET_FILE:${target}> ${lists}
    COMMENT "Appending the resources to ${target}"
    VERBATIM)
endfunction()
