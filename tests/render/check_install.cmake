# Installs into PREFIX and checks that the programs, the man pages, the launcher and the
# screen-saver display are there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/ca32k bin/ca32k-render share/man/man1/ca32k.1.gz share/man/man1/ca32k-render.1.gz
             share/applications/ca32k.desktop libexec/xscreensaver/ca32k-saver)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
file(READ ${PREFIX}/libexec/xscreensaver/ca32k-saver saver)
if(NOT saver MATCHES "program='${PREFIX}/bin/ca32k'")
  message(FATAL_ERROR "the screen-saver display does not start ${PREFIX}/bin/ca32k")
endif()
