# Fails when a file of the host uses one of these names without including the header that declares
# it, itself or (for a .cpp) through its own header: the POSIX calls, which reach a file only by
# chance through another header, and the standard library's containers and pointers.
set(rules
    "(^|[^A-Za-z0-9_>.])::open\\(|[^A-Za-z0-9_]O_(RDONLY|WRONLY|RDWR|CREAT|EXCL|TRUNC|CLOEXEC|NONBLOCK)[^A-Za-z0-9_]|[^A-Za-z0-9_:]fcntl\\(=fcntl.h"
    "(^|[^A-Za-z0-9_>.])::(close|read|write|dup|dup2|unlink|fsync|lseek|pipe|access)\\(|[^A-Za-z0-9_]isatty\\(|STD(IN|OUT|ERR)_FILENO=unistd.h"
    "[^A-Za-z0-9_]sigaction[^A-Za-z0-9_]|sigemptyset\\(=signal.h"
    "std::(unique_ptr|make_unique)=memory"
    "std::vector=vector"
    "std::string=string")
set(bad "")
file(GLOB files ${SOURCE_DIR}/src/host/*.cpp ${SOURCE_DIR}/src/host/*.h)
foreach(f ${files})
    file(STRINGS ${f} lines)
    set(code "")
    set(includes "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            list(APPEND includes "${CMAKE_MATCH_1}")
        endif()
        string(REGEX REPLACE "//.*" "" line "${line}")
        string(APPEND code " ${line}\n")
    endforeach()
    # A .cpp may rely on what its own header includes.
    string(REGEX REPLACE "\\.cpp$" ".h" own "${f}")
    if(NOT own STREQUAL f AND EXISTS ${own})
        file(STRINGS ${own} ownLines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS ownLines)
            if(line MATCHES "[<\"]([^>\"]+)[>\"]")
                list(APPEND includes "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    foreach(rule IN LISTS rules)
        string(REGEX MATCH "^(.*)=([^=]+)$" parts "${rule}")
        set(pattern "${CMAKE_MATCH_1}")
        set(header "${CMAKE_MATCH_2}")
        if(code MATCHES "${pattern}")
            list(FIND includes "${header}" found)
            if(found EQUAL -1)
                string(REGEX MATCH "${pattern}" use "${code}")
                string(STRIP "${use}" use)
                list(APPEND bad "${f}: uses ${use} without <${header}>")
            endif()
        endif()
    endforeach()
endforeach()
if(bad)
    list(JOIN bad "\n  " text)
    message(FATAL_ERROR "A file does not include what it uses:\n  ${text}")
endif()
