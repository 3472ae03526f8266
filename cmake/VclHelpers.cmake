# Where this file and the scripts beside it are, whichever project includes it.
set(VCL_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Warnings for our own targets.
function(vcl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# One of the project's shared libraries: warnings on, and a version. Within a
# minor version the binary interface stays (the package promises as much), so
# the soname carries major and minor: liburllabel.so.1.3. What a library
# exports is what its headers mark (VCL_EXPORT, URLLABEL_EXPORT); the project
# builds with hidden visibility otherwise.
function(vcl_library target)
  vcl_warnings(${target})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endfunction()

# vcl_embed_resources(TARGET <target> NAMESPACE <c++ namespace> RESOURCES <name> <file> [<name> <file>...])
# Turns each file into a byte array at build time and generates a table that
# maps the resource name to its bytes (function <namespace>::FindEmbedded).
function(vcl_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET;NAMESPACE" "RESOURCES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_resources.cpp)
  set(inputs)
  set(args)
  list(LENGTH ARG_RESOURCES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_RESOURCES ${i} rname)
    list(GET ARG_RESOURCES ${j} rfile)
    get_filename_component(rfile ${rfile} ABSOLUTE)
    list(APPEND inputs ${rfile})
    list(APPEND args "${rname}=${rfile}")
  endforeach()
  string(REPLACE ";" "|" joined "${args}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAMESPACE=${ARG_NAMESPACE} "-DITEMS=${joined}"
            -P ${VCL_CMAKE_DIR}/EmbedResources.cmake
    DEPENDS ${inputs} ${VCL_CMAKE_DIR}/EmbedResources.cmake
    COMMENT "Embedding resources of ${ARG_TARGET}"
    # The '|' between two resources must reach the script, not a shell.
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${out})
endfunction()

# vcl_add_gtest(<name> SOURCES ... LIBS ...)
function(vcl_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  vcl_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
