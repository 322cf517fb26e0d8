# One test executable per folder under tests/<kind>/<area>/, labelled "<kind>" and "<area>".
# Each area gets a directory scope of its own (generated in the build tree) so that the labels can
# be set as a directory property: discovered gtest cases inherit it.
include(GoogleTest)

# Further arguments are the libraries the executable links in place of the product's test helpers.
function(quillmoor_define_test_area kind area dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(target test_${kind}_${area})
  add_executable(${target} ${sources})
  if(ARGN)
    target_link_libraries(${target} PRIVATE ${ARGN})
  else()
    target_link_libraries(${target} PRIVATE quillmoor_test_support GTest::gtest GTest::gmock)
  endif()
  if(kind STREQUAL "ui")
    target_link_libraries(${target} PRIVATE quillmoor_ui quillmoor_ui_test_support)
    add_dependencies(${target} quillmoor_help)
  endif()
  target_compile_definitions(${target} PRIVATE QM_TEST_DATA_DIR="${dir}/data")
  set_property(DIRECTORY PROPERTY LABELS ${kind} ${area})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${kind}.${area}.")
endfunction()

# quillmoor_add_test_area(<kind> <area> [LIBRARIES target...]): an area whose program does not
# test the product (the TDS test server's) names the libraries it links instead.
function(quillmoor_add_test_area kind area)
  cmake_parse_arguments(PARSE_ARGV 2 area "" "" "LIBRARIES")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/${area})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources OR TARGET test_${kind}_${area})
    return()
  endif()
  set(scope ${CMAKE_CURRENT_BINARY_DIR}/areas/${kind}_${area})
  file(WRITE ${scope}/CMakeLists.txt.in
    "quillmoor_define_test_area(${kind} ${area} \"${dir}\" ${area_LIBRARIES})\n")
  configure_file(${scope}/CMakeLists.txt.in ${scope}/CMakeLists.txt COPYONLY)
  add_subdirectory(${scope} ${scope}/build)
endfunction()
