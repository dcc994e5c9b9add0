# The client's walls: the windows of client/windows/ are compiled apart, seeing the
# framework's view layers, the client's headers and, of the network layer, the field lists
# alone; the transports and the transaction protocol are out of their reach, so that a
# window reaches the server only through the application object.

# client_windows_library(NAME): an object library of client/windows/*.cpp behind that wall
# (headers alone while the folder holds no source).
function(client_windows_library name)
    set(dir ${CMAKE_SOURCE_DIR}/client/windows)
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    # the one header of the network layer the windows may use, reached through a forwarder
    set(netview ${CMAKE_BINARY_DIR}/client-walls/net-for-windows)
    file(WRITE ${netview}/UFieldData.h.in
         "#include \"${CMAKE_SOURCE_DIR}/framework/net/UFieldData.h\"\n")
    configure_file(${netview}/UFieldData.h.in ${netview}/UFieldData.h COPYONLY)
    set(includes ${CMAKE_SOURCE_DIR}/client ${dir} ${CMAKE_SOURCE_DIR}/client/browser
                 ${CMAKE_SOURCE_DIR}/framework/application ${netview})
    if(srcs)
        add_library(${name} OBJECT ${srcs})
        target_include_directories(${name} PUBLIC ${includes})
        target_link_libraries(${name} PUBLIC loomwork_views)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${includes})
        target_link_libraries(${name} INTERFACE loomwork_views)
    endif()
endfunction()

# client_wall_checks(WINDOWS name): the test Walls.windows compiles the application's header
# with the windows' include path (it must compile: the windows read the application) and
# expects the transports' and the protocol's headers to be missing from it.
function(client_wall_checks)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "WINDOWS" "")
    set(work ${CMAKE_BINARY_DIR}/layer-checks/client-windows)
    get_target_property(type ${arg_WINDOWS} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(path "$<TARGET_PROPERTY:${arg_WINDOWS},INTERFACE_INCLUDE_DIRECTORIES>")
    else()
        set(path "$<TARGET_PROPERTY:${arg_WINDOWS},INCLUDE_DIRECTORIES>")
    endif()
    file(GENERATE OUTPUT ${work}/include-path.txt CONTENT "$<JOIN:${path},\n>\n")
    add_test(NAME Walls.windows
        COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DWORK=${work}
                -DOWN=Quorvel.h "-DFOREIGN=UTransact.h,UTransport.h"
                -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
endfunction()
