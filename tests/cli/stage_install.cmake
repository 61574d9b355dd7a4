# Installs the build's components into a fresh folder, as a package would lay them out,
# for the tests of what is installed. -DBUILD=, -DSTAGE=, -DCOMPONENTS="cli;gui".
file(REMOVE_RECURSE ${STAGE})
foreach(component IN LISTS COMPONENTS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE} --component ${component}
    RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing ${component} failed: ${result}")
  endif()
endforeach()
