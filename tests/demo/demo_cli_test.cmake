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
  foreach(option --visit --unvisit --caption --reset --print --history --shared-history
                 --default-history --save-visited --save-other --screenshot --no-window --help)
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
# Addresses visited in one run show visited in the next; each visit is in the
# file as soon as it happens.
run(0 "Read 0 visited addresses from hist.txt" ${form_name} --history hist.txt --visit Mail --no-window)
file(READ ${WORK_DIR}/hist.txt stored)
if(NOT stored STREQUAL "#urllabel-history 1\ninfo@example.org\n")
  message(FATAL_ERROR "hist.txt holds '${stored}'")
endif()
run(0 "VisitedUrlList (1): 'info@example.org'" ${form_name} --history hist.txt --no-window)
run(0 "Read 1 visited address from hist.txt (shared)" ${form_name} --shared-history hist.txt --no-window)
# The default file lives under XDG_DATA_HOME.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK_DIR}/data
                        ${DEMO} ${form_name} --default-history --no-window
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out)
string(FIND "${out}" "Read 0 visited addresses from ${WORK_DIR}/data/urllabel/visited-addresses (shared)" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "--default-history: exit ${result}\n${out}")
endif()

# A file that is no history is named with the reason, left as it is, and the
# demo goes on without it.
execute_process(COMMAND mkfifo ${WORK_DIR}/fifo)
execute_process(COMMAND truncate -s 300M ${WORK_DIR}/huge.txt)
run(0 "The history file fifo is a FIFO, not a file; going on without a history"
    ${form_name} --history fifo --visit Mail --no-window)
run(0 "The history file huge.txt holds 300 MiB"
    ${form_name} --history huge.txt --visit Mail --no-window)
run(0 "The history file none/h.txt cannot be opened: No such file or directory"
    ${form_name} --history none/h.txt --visit Mail --no-window)
file(SIZE ${WORK_DIR}/huge.txt size)
if(NOT size EQUAL 314572800)
  message(FATAL_ERROR "huge.txt changed: ${size} bytes")
endif()
# The lists the demo saved before (CR LF, no header) are taken over.
file(WRITE ${WORK_DIR}/old.txt "info@example.org\r\nwww.example.org\r\n")
run(0 "Read 2 visited addresses from old.txt" ${form_name} --history old.txt --no-window)
file(REMOVE ${WORK_DIR}/huge.txt ${WORK_DIR}/fifo)

# An address that holds control characters is shown escaped, never sent to the
# terminal as it is.
file(WRITE ${WORK_DIR}/escape.dfm "object F: TForm\n  object L: TUrlLabel\n    LinkType = ltHttp\n    Caption = 'a'#27'[31mb'\n  end\nend\n")
run(0 "'a\\x1B[31mb'" escape.dfm --visit L --no-window)
string(ASCII 27 esc)
execute_process(COMMAND ${DEMO} escape.dfm --no-window WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}${err}" "${esc}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a raw escape character reached the output:\n${out}")
endif()

# A save onto a FIFO is refused, and the reason is told in words, not as the
# "Invalid argument" of its error code.
execute_process(COMMAND mkfifo ${WORK_DIR}/fifo RESULT_VARIABLE made)
if(made EQUAL 0)
  run(1 "urldemo: SaveFileError: not a regular file (a FIFO)" ${form_name} --visit Mail
      --save-visited fifo --no-window)
endif()
