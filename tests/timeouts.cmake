# Every test ends in time: those of the calling folder without a timeout of their own get 60 s.
# A build that runs a folder's tests for another purpose (tests/web) gives them its label in
# VILO_FOLDER_LABEL and names those it cannot run in VILO_FOLDER_EXCEPTED: they are disabled.
function(vilo_default_timeouts)
    get_property(dirTests DIRECTORY PROPERTY TESTS)
    foreach(t ${dirTests})
        get_test_property(${t} TIMEOUT timeout)
        if(NOT timeout)
            set_tests_properties(${t} PROPERTIES TIMEOUT 60)
        endif()
        if(VILO_FOLDER_LABEL)
            set_tests_properties(${t} PROPERTIES LABELS ${VILO_FOLDER_LABEL})
        endif()
        if(t IN_LIST VILO_FOLDER_EXCEPTED)
            set_tests_properties(${t} PROPERTIES DISABLED TRUE)
        endif()
    endforeach()
endfunction()
