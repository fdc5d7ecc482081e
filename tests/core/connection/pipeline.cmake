ombrel_add_test(RequestPipelineTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestPipelineTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
