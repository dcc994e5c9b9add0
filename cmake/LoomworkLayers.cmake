# The framework's layers: one static library per folder of framework/, exporting that
# folder's headers alone and linking only the layers below it, so that an include that
# points up finds no header.

set(LOOMWORK_LAYERS)

# loomwork_layer(NAME [BELOW layer...] [LIBS library...]): the library loomwork_NAME of
# framework/NAME, on the layers it stands on and the libraries its units call. A folder
# that holds no source yet gives a library of headers alone.
function(loomwork_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW;LIBS")
    set(dir ${CMAKE_SOURCE_DIR}/framework/${name})
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    # "(N)" halves are the native fuzz build's
    list(FILTER srcs EXCLUDE REGEX "\\(N\\)\\.cpp$")
    list(TRANSFORM arg_BELOW PREPEND loomwork_ OUTPUT_VARIABLE below)
    if(srcs)
        add_library(loomwork_${name} STATIC ${srcs})
        target_include_directories(loomwork_${name} PUBLIC ${dir})
        target_link_libraries(loomwork_${name} PUBLIC ${below} ${arg_LIBS})
    else()
        add_library(loomwork_${name} INTERFACE)
        target_include_directories(loomwork_${name} INTERFACE ${dir})
        target_link_libraries(loomwork_${name} INTERFACE ${below} ${arg_LIBS})
    endif()

    # what the layer sees: itself and, through its links, every layer below
    set(sees ${name})
    foreach(layer ${arg_BELOW})
        list(APPEND sees ${LOOMWORK_SEES_${layer}})
    endforeach()
    list(REMOVE_DUPLICATES sees)
    set(LOOMWORK_SEES_${name} ${sees} PARENT_SCOPE)
    set(LOOMWORK_LAYERS ${LOOMWORK_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# The header that stands for a folder in the checks: its first portable header, or nothing.
function(_loomwork_probe_header dir outVar)
    file(GLOB headers ${dir}/*.h)
    list(FILTER headers EXCLUDE REGEX "\\(W\\)\\.h$")
    list(SORT headers)
    set(header)
    if(headers)
        list(GET headers 0 first)
        get_filename_component(header ${first} NAME)
    endif()
    set(${outVar} ${header} PARENT_SCOPE)
endfunction()

# loomwork_layer_checks(CLIENT_DIR dir): a test per layer that compiles a header of the
# layer with the include path its own sources get, and expects a header of every layer it
# does not stand on (the client's included) to be missing from that path.
function(loomwork_layer_checks)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "CLIENT_DIR" "")
    foreach(layer ${LOOMWORK_LAYERS})
        _loomwork_probe_header(${CMAKE_SOURCE_DIR}/framework/${layer} own)
        set(foreign)
        foreach(other ${LOOMWORK_LAYERS})
            if(NOT other IN_LIST LOOMWORK_SEES_${layer})
                _loomwork_probe_header(${CMAKE_SOURCE_DIR}/framework/${other} header)
                list(APPEND foreign ${header})
            endif()
        endforeach()
        _loomwork_probe_header(${arg_CLIENT_DIR} header)
        list(APPEND foreign ${header})

        set(work ${CMAKE_BINARY_DIR}/layer-checks/${layer})
        get_target_property(type loomwork_${layer} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            set(path "$<TARGET_PROPERTY:loomwork_${layer},INTERFACE_INCLUDE_DIRECTORIES>")
        else()
            set(path "$<TARGET_PROPERTY:loomwork_${layer},INCLUDE_DIRECTORIES>")
        endif()
        file(GENERATE OUTPUT ${work}/include-path.txt CONTENT "$<JOIN:${path},\n>\n")
        # a list would not survive the test's command line
        list(JOIN foreign "," foreign)
        add_test(NAME Layers.${layer}
            COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DWORK=${work}
                    -DOWN=${own} -DFOREIGN=${foreign}
                    -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
    endforeach()
endfunction()
