# Builds the outside project in examples/consumer against this build, the way
# a user would, and runs it:
#   MODE=installed  cmake --install into a fresh prefix, then find_package
#   MODE=subproject add_subdirectory of the sources
# Variables: MODE, BUILD_DIR, SOURCE_DIR (the repository), WORK_DIR, CXX.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGV}\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
if(MODE STREQUAL "installed")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
  foreach(header vcl/forms.h urllabel/urllabel.h)
    if(NOT EXISTS ${WORK_DIR}/prefix/include/${header})
      message(FATAL_ERROR "not installed: include/${header}")
    endif()
  endforeach()
  # What the libraries keep to themselves stays behind.
  foreach(private vcl/private urllabel/registry/engine.h urllabel/painttexts.h
                  urllabel/dialogparts.h urllabel/resources.h)
    if(EXISTS ${WORK_DIR}/prefix/include/${private})
      message(FATAL_ERROR "installed, though private: include/${private}")
    endif()
  endforeach()
  set(how -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
else()
  set(how -DURLLABEL_SOURCE_DIR=${SOURCE_DIR})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${WORK_DIR}/build
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release ${how})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2)
run(${WORK_DIR}/build/linkinfo)
message(STATUS "linkinfo said:\n${LAST_OUTPUT}")
foreach(expected "Home http://www.example.org" "HomeAgain ftp://www.example.org"
                 "Mail mailto:info@example.org" "visited: 1 address(es), not visited: 1")
  string(FIND "${LAST_OUTPUT}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "linkinfo did not say '${expected}'")
  endif()
endforeach()
