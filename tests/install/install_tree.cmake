# Installs the build tree BUILD into a fresh PREFIX: every component, or only COMPONENT.
# With SDK, copies that stapi library into the installed library folder, as a deployment on
# another SDK would have it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
set(component_option)
if(COMPONENT)
    set(component_option --component ${COMPONENT})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} ${component_option}
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing ${BUILD} into ${PREFIX} failed")
endif()
if(SDK)
    file(COPY ${SDK} DESTINATION ${PREFIX}/${LIBDIR})
endif()
