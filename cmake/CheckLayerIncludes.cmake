# Run by the Layers.* tests (cmake -P): one-line probes compiled with the include path of
# one layer. OWN, a header of the layer, must compile, so that the compiler and the path are
# sound; each header of FOREIGN (comma-separated, from the layers above or beside it) must
# fail as a missing file, and for no other reason.
# In: COMPILER, WORK (holds include-path.txt, one folder a line), OWN, FOREIGN.

file(STRINGS ${WORK}/include-path.txt folders)
set(flags -std=c++20 -fsyntax-only)
foreach(folder ${folders})
    list(APPEND flags -I${folder})
endforeach()

function(compile_probe header outResult outErrors)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(probe ${WORK}/${name}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} ${flags} ${probe}
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    set(${outResult} ${result} PARENT_SCOPE)
    set(${outErrors} "${errors}" PARENT_SCOPE)
endfunction()

set(faults)
if(OWN)
    compile_probe(${OWN} result errors)
    if(result EQUAL 0)
        message(STATUS "${OWN}: compiles")
    else()
        string(APPEND faults "the layer's own ${OWN} does not compile:\n${errors}\n")
    endif()
endif()

string(REPLACE "," ";" FOREIGN "${FOREIGN}")
foreach(header ${FOREIGN})
    compile_probe(${header} result errors)
    string(FIND "${errors}" "${header}: No such file or directory" missing)
    if(result EQUAL 0)
        string(APPEND faults "${header} is reachable: an include that points up would compile\n")
    elseif(missing EQUAL -1)
        string(APPEND faults "${header} fails for another reason than being out of reach:\n${errors}\n")
    else()
        message(STATUS "${header}: out of reach")
    endif()
endforeach()

if(faults)
    message(FATAL_ERROR "${faults}")
endif()
