# The Python package as pip and python3-build make it, from a copy of python/ (they write
# build folders beside the sources):
#   cmake -DPYTHON=python3 -DSOURCE=python/ -DWORK=dir -DLIBDIR=prefix/lib -P python_package.cmake
# builds a wheel with `python3 -m build --no-isolation`, installs it and `pip install` of the
# source folder into folders of their own, and runs `import korvel` from each on the library
# that the system's loader finds (LD_LIBRARY_PATH names the prefix's folder, as ldconfig would).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/source PATTERN __pycache__ EXCLUDE PATTERN tests EXCLUDE)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run(${PYTHON} -m build --no-isolation --wheel --outdir ${WORK}/dist ${WORK}/source)
file(GLOB wheel ${WORK}/dist/korvel-*-py3-none-any.whl)
if(NOT wheel)
    message(FATAL_ERROR "no wheel korvel-*-py3-none-any.whl in ${WORK}/dist")
endif()
run(${PYTHON} -m pip install --quiet --no-cache-dir --no-index --no-deps --target ${WORK}/from-wheel ${wheel})
run(${PYTHON} -m pip install --quiet --no-cache-dir --no-index --no-deps --no-build-isolation
    --target ${WORK}/from-source ${WORK}/source)
foreach(site from-wheel from-source)
    run(${CMAKE_COMMAND} -E env --unset=KORVEL_LIBRARY PYTHONPATH=${WORK}/${site}
        LD_LIBRARY_PATH=${LIBDIR} PYTHONDONTWRITEBYTECODE=1
        ${PYTHON} -c "import korvel\nprint(korvel.Korvel().version())")
    if(NOT output MATCHES "(^|\n)012AFF\n$")
        message(FATAL_ERROR "import korvel from ${site} printed:\n${output}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message("the wheel and pip install ./python import and run")
