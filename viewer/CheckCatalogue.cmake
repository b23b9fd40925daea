# Fails when a translatable text of the sources has no German entry in the
# catalogue: lupdate merges the sources into a copy, lrelease counts.
#   cmake -DLUPDATE=.. -DLRELEASE=.. -DCATALOGUE=.. -DWORK=.. -DSOURCES="a.cpp|b.cpp" -P CheckCatalogue.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${CATALOGUE} ${WORK}/check.ts)
execute_process(COMMAND ${LUPDATE} -silent ${SOURCES} -ts ${WORK}/check.ts RESULT_VARIABLE updated)
execute_process(COMMAND ${LRELEASE} ${WORK}/check.ts -qm ${WORK}/check.qm OUTPUT_VARIABLE counted RESULT_VARIABLE released)
if(NOT updated EQUAL 0 OR NOT released EQUAL 0)
  message(FATAL_ERROR "lupdate or lrelease failed")
endif()
if(NOT counted MATCHES " 0 unfinished" OR counted MATCHES "untranslated")
  message(FATAL_ERROR "texts without a German entry:\n${counted}")
endif()
