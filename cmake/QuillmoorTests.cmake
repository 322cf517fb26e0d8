# One test executable per folder under tests/<kind>/<area>/, labelled "<kind>;<area>".
include(GoogleTest)

function(quillmoor_add_test_area kind area)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/${area})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${kind}_${area})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(${target} PRIVATE quillmoor_test_support GTest::gtest GTest::gmock)
  if(kind STREQUAL "ui")
    target_link_libraries(${target} PRIVATE quillmoor_ui)
  endif()
  target_compile_definitions(${target} PRIVATE QM_TEST_DATA_DIR="${dir}/data")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${kind};${area}"
    TEST_PREFIX "${kind}.${area}.")
endfunction()
