ombrel_add_test(RequestPipelineTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestPipelineTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
ombrel_add_test(RequestBuilderTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestBuilderTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
