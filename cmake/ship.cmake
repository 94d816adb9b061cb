# Programs and libraries that ship are stripped where they are built (bin/); the
# unstripped file, with its symbols, stays in symbols/ for addr2line and winedbg.
function(arvex_ship)
    foreach(target ${ARGN})
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/symbols
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/symbols/
            COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
            VERBATIM)
    endforeach()
endfunction()
