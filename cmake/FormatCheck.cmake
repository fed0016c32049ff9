# Fails when a tracked C++ source is not formatted with the committed .clang-format.
execute_process(COMMAND git ls-files *.cpp *.h WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "cannot list the sources with git")
endif()
string(REPLACE "\n" ";" files "${files}")
execute_process(COMMAND clang-format --dry-run --Werror ${files} WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE formatted ERROR_VARIABLE complaints)
if(NOT formatted EQUAL 0)
    message(FATAL_ERROR "not formatted (run make format):\n${complaints}")
endif()
