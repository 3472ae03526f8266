# The demo as a user runs it from a folder of their own: help, usage errors,
# relative paths, file errors with their reason, and a history across runs.
# Variables: DEMO (the program), FORM (a form file to copy), WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${FORM} DESTINATION ${WORK_DIR})
get_filename_component(form_name ${FORM} NAME)

# run(<expected exit> <text the output must hold> args...)
function(run expected must)
  execute_process(COMMAND ${DEMO} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "urldemo ${ARGN}: exit ${result}, expected ${expected}\n${out}\n${err}")
  endif()
  string(FIND "${out}${err}" "${must}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "urldemo ${ARGN}: no '${must}' in\n${out}\n${err}")
  endif()
endfunction()

foreach(flag --help -h)
  foreach(option --visit --unvisit --caption --reset --print --history --save-visited
                 --save-other --screenshot --no-window --help)
    run(0 "  ${option}" ${flag})
  endforeach()
endforeach()
run(2 "unknown option '--bogus'" --bogus)
run(2 "--visit needs a value (NAME)" ${form_name} --visit)
run(2 "--caption takes NAME=TEXT" ${form_name} --caption HomePage)
run(1 "Cannot open form file nosuch.dfm: No such file or directory" nosuch.dfm --no-window)
# A relative path is the caller's; without one the demo reads the example
# form it carries, wherever it is run.
run(0 "Read ${form_name}" ${form_name} --no-window)
run(0 "Read the example form" --no-window)
# Addresses visited in one run show visited in the next.
run(0 "Saved the history to hist.txt" ${form_name} --history hist.txt --visit Mail --no-window)
run(0 "Read 1 visited address from hist.txt" ${form_name} --history hist.txt --no-window)
# One address, with the CR LF line end the lists are saved with.
file(READ ${WORK_DIR}/hist.txt visited HEX)
string(HEX "info@example.org" expected)
if(NOT visited STREQUAL "${expected}0d0a")
  message(FATAL_ERROR "hist.txt holds ${visited} (hex)")
endif()
