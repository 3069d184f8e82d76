# Run by CTest: install into a fresh prefix, then win level 0 with the installed binary.
set(prefix "${BUILD_DIR}/install-test")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/fallwise share/fallwise/assets/scenes/Start.json share/applications/fallwise.desktop
          share/metainfo/io.github.fallwise.Fallwise.metainfo.xml share/icons/hicolor/scalable/apps/fallwise.svg
          share/icons/hicolor/256x256/apps/fallwise.png share/man/man6/fallwise.6)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${prefix}/data")
execute_process(COMMAND "${prefix}/bin/fallwise" --headless --scene L00_FirstFall
                        --input "${SOURCE_DIR}/assets/solutions/L00_FirstFall.txt"
                        --data-dir "${prefix}/data" --log "${prefix}/log.txt" --frames 1500
                        --stats-url http://127.0.0.1:9/
                WORKING_DIRECTORY "${prefix}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited ${rc}: ${out}")
endif()
file(READ "${prefix}/log.txt" log)
if(NOT log MATCHES "STAT FINISH 0")
  message(FATAL_ERROR "the installed game did not win level 0; log:\n${log}")
endif()
file(REMOVE_RECURSE "${prefix}")
