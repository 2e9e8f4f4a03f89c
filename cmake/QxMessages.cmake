# Message catalogues: definition files compiled by qxmsgc into NAME.vmb
# beside the programs, where the search path's program directory finds them.
# Their headers, which the code includes for the message numbers, are kept
# together in src/lib/msg: a library reports through another layer's
# catalogue without having that layer's folder on its include path.
add_library(qxmsg INTERFACE)
target_include_directories(qxmsg INTERFACE ${PROJECT_SOURCE_DIR}/src/lib/msg)

# qx_message_catalogue(NAME SOURCE) -- builds ${QX_BIN_DIR}/NAME.vmb from
# SOURCE (a header of src/lib/msg) with the target NAME_catalogue, part of
# every build.
function(qx_message_catalogue name source)
  set(src ${PROJECT_SOURCE_DIR}/src/lib/msg/${source})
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
