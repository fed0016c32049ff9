# Fails when a tracked C++ source is not formatted with the committed .clang-format.
# Outside a git checkout (a source archive) there is no list of tracked files, so the check is
# skipped.
execute_process(COMMAND git ls-files *.cpp *.h WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE listed ERROR_QUIET)
if(NOT listed EQUAL 0)
    message("not a git checkout: the format check is skipped")
    return()
endif()
string(REPLACE "\n" ";" files "${files}")
execute_process(COMMAND clang-format --dry-run --Werror ${files} WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE formatted ERROR_VARIABLE complaints)
if(NOT formatted EQUAL 0)
    message(FATAL_ERROR "not formatted (run make format):\n${complaints}")
endif()
