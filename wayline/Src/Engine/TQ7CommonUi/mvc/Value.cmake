# wayline_mvc_value: the typed value of form rows and settings (over the
# platform alone, so that lower layers can include this file).
if(TARGET wayline_mvc_value)
  return()
endif()
add_library(wayline_mvc_value STATIC ${CMAKE_CURRENT_LIST_DIR}/Value.cpp)
target_include_directories(wayline_mvc_value PUBLIC ${PROJECT_SOURCE_DIR}/wayline/Src ${PROJECT_SOURCE_DIR}/wayline/include)
target_link_libraries(wayline_mvc_value PUBLIC wayline_platform)
