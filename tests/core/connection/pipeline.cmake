# The request pipeline's and the pushes' tests, in the connection layer's program.
ombrel_add_test_sources(connection_test
    ${CMAKE_CURRENT_LIST_DIR}/RequestPipelineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestBuilderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushListenersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushAggregatorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorEventsTest.cpp)
