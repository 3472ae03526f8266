# The design host's command line as a user meets it: help, usage errors, and
# a form file at fault named with its line and column. None of these opens a
# window. Variables: DESIGNHOST (the program), WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/broken.dfm "object Form1: TForm\n  Caption = 'Links'\n  Left = oops\nend\n")
file(WRITE ${WORK_DIR}/unknown.dfm "object Form1: TForm\n  object X: TNoSuchThing\n  end\nend\n")

# run(<expected exit> <text the output must hold> args...)
function(run expected must)
  execute_process(COMMAND ${DESIGNHOST} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "designhost ${ARGN}: exit ${result}, expected ${expected}\n${out}\n${err}")
  endif()
  string(FIND "${out}${err}" "${must}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "designhost ${ARGN}: no '${must}' in\n${out}\n${err}")
  endif()
endfunction()

foreach(flag --help -h)
  foreach(option --new --module --select --help)
    run(0 "  ${option}" ${flag})
  endforeach()
endforeach()
run(2 "designhost: unknown option --bogus" --bogus)
run(2 "designhost: --select needs a value" --new --select)
# file:line:col: message, as compilers say it, so that an editor finds the place.
run(1 "designhost: broken.dfm:3:10: integer expected for 'Left' but identifier 'oops' found"
    broken.dfm)
run(1 "designhost: unknown.dfm:2:13: unknown class TNoSuchThing" unknown.dfm)
run(1 "designhost: Cannot open form file nosuch.dfm: No such file or directory" nosuch.dfm)
run(1 "designhost: the form has no component named Nobody" --new --select Nobody)
# With no form named, the example form built into the host: its links are there.
run(1 "designhost: the form has no component named Nobody" --select HomePage --select Nobody)
