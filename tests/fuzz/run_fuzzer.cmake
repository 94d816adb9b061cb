# Runs a libFuzzer target for a bounded time on a fresh copy of its seed corpus, since
# the fuzzer adds what it finds to the corpus directory it is given.
# cmake -DFUZZER=exe -DSEEDS=dir -DWORK=dir -DSECONDS=n -P run_fuzzer.cmake
file(REMOVE_RECURSE ${WORK} ${WORK}.run)
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SEEDS}/ DESTINATION ${WORK})
# Every report appends to assert.log in the working directory; a directory of that
# name keeps the file from growing by megabytes a minute.
file(MAKE_DIRECTORY ${WORK}.run/assert.log)
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 ${WORK}
                WORKING_DIRECTORY ${WORK}.run
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${FUZZER} ended with ${rc}")
endif()
