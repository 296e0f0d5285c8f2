# Writes OUT, a header defining ZK_BUILD as the checkout's commit and the
# build type, at every build; the file is touched only when its text changes,
# so a build of the same commit compiles nothing again.
set(build "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
        WORKING_DIRECTORY ${SOURCE_DIR}
        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result ERROR_QUIET)
    if(result EQUAL 0 AND commit)
        set(build "${commit}")
    endif()
endif()
if(BUILD_TYPE)
    string(APPEND build " (${BUILD_TYPE})")
endif()
set(text "#define ZK_BUILD \"${build}\"\n")
if(EXISTS ${OUT})
    file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUT} "${text}")
endif()
