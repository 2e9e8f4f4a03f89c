# Message catalogues: definition files compiled by qxmsgc into NAME.vmb
# beside the programs, where the search path's program directory finds them.

# qx_message_catalogue(NAME SOURCE) -- builds ${QX_BIN_DIR}/NAME.vmb from
# SOURCE (relative to the calling directory) with the target NAME_catalogue,
# part of every build.
function(qx_message_catalogue name source)
  get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${QX_BIN_DIR}/${name}.vmb)
  add_custom_command(OUTPUT ${out}
                     COMMAND qxmsgc ${src} ${out}
                     DEPENDS qxmsgc ${src}
                     COMMENT "Compiling message catalogue ${name}"
                     VERBATIM)
  add_custom_target(${name}_catalogue ALL DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY QX_CATALOGUES ${name}_catalogue)
  # Its help, ${QX_BIN_DIR}/NAME-err.vhb: the alert boxes' help on its
  # messages, made by the help builder (target NAME_help).
  set(help ${QX_BIN_DIR}/${name}-err.vhb)
  add_custom_command(OUTPUT ${help}
                     COMMAND vhbc --messages ${src} ${help}
                     DEPENDS vhbc ${src}
                     COMMENT "Compiling the help of catalogue ${name}"
                     VERBATIM)
  add_custom_target(${name}_help ALL DEPENDS ${help})
endfunction()
