# Files embedded in a binary by the assembler's .incbin. Each lies between the symbols NAME_start
# and NAME_end that its reader declares. Each file is one object of src/embed, in the dialect of
# the binary (ELF natively, COFF for Windows, WebAssembly for the page). Link-time optimisation would leave such an
# object out. A shared object (the window module) needs it position-independent.
function(vilo_embed target name file)
    if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
        set(source src/embed/embedded_file_wasm.cpp)
    elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(source src/embed/embedded_file_coff.cpp)
    else()
        set(source src/embed/embedded_file_elf.cpp)
    endif()
    file(SIZE ${file} size)
    add_library(${name}_embedded OBJECT ${source})
    target_compile_definitions(${name}_embedded PRIVATE VILO_EMBED_NAME=${name}
        VILO_EMBED_FILE="${file}" VILO_EMBED_SIZE=${size})
    target_compile_options(${name}_embedded PRIVATE -fno-lto)
    set_target_properties(${name}_embedded PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # A changed file remakes the objects; a new size (the WebAssembly dialect's) configures again.
    set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${file})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${name}_embedded>)
endfunction()
