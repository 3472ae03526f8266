# formcheck as a user runs it: what the component reader refuses, it refuses,
# with the reason in words, and without reading more than the size limit.
# Variables: FORMCHECK (the program), FORM (a good form file), WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# check(<expected exit> <text the output must hold> file)
function(check expected must)
  execute_process(COMMAND ${FORMCHECK} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "formcheck ${ARGN}: exit ${result}, expected ${expected}\n${out}\n${err}")
  endif()
  string(FIND "${out}${err}" "${must}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "formcheck ${ARGN}: no '${must}' in\n${out}\n${err}")
  endif()
endfunction()

check(0 "${FORM}: ok" ${FORM})
# A device that never ends is not read at all.
check(1 "Cannot read form file /dev/zero: not a regular file (a character device)" /dev/zero)
check(1 "Cannot read form file ${WORK_DIR}: not a regular file (a folder)" ${WORK_DIR})
check(1 "Cannot open form file nosuch.dfm: No such file or directory" nosuch.dfm)

# Ten megabytes that every reader refuses: a comment of a form would not do,
# so spaces after a good form.
file(READ ${FORM} good)
string(REPEAT " " 1048576 mebibyte)
string(REPEAT "${mebibyte}" 10 ten)
file(WRITE ${WORK_DIR}/big.dfm "${good}${ten}")
check(1 "Form file big.dfm is larger than the limit of 8388608 bytes for a form file" big.dfm)

# Within the size limit, past the limit on values.
string(REPEAT "1 " 1048576 values)
file(WRITE ${WORK_DIR}/values.dfm "object F: TForm\n  L = (${values})\nend\n")
check(1 "values.dfm:2:2097158: more than 1048576 values in one form" values.dfm)
# The other files are still checked after a failure.
check(1 "${FORM}: ok" nosuch.dfm ${FORM})
