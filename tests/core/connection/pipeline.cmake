ombrel_add_test(connection_request_pipeline_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestPipelineTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
ombrel_add_test(connection_request_builder_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestBuilderTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
ombrel_add_test(connection_push_listeners_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PushListenersTest.cpp
    LIBS ombrel_core_connection)
ombrel_add_test(connection_push_aggregator_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PushAggregatorTest.cpp
    LIBS ombrel_core_connection ombrel_test_connection_support
    LABELS concurrent)
ombrel_add_test(connection_monitor_events_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MonitorEventsTest.cpp
    LIBS ombrel_core_connection
    LABELS concurrent)
