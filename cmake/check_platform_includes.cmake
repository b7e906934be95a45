# Fails when a file of the platform layer includes the program's own code: the arrows run from
# the program down to src/platform, never back up.
#   cmake -DSOURCE_DIR=<repo>/src -P check_platform_includes.cmake
file(GLOB_RECURSE files "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
set(bad "")
foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](data|orders|print|app|lists|calendar|exchange|tools)/")
    foreach(line ${lines})
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        string(STRIP "${line}" line)
        string(APPEND bad "\n  src/${rel}: ${line}")
    endforeach()
endforeach()
if(bad)
    message(FATAL_ERROR "src/platform includes program code:${bad}")
endif()
