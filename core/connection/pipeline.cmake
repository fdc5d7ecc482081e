# The request pipeline, the request builder, the push pipeline and listeners, and
# the monitor and business events, in the connection library.
target_sources(ombrel_core_connection PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConferenceInvitationEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContactInvitationEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContactsSuggestionEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainQueueEventFollower.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OneWayRequestHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestDispatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestExecutor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestHandlerFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestProcessingContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionRoleRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListenerArrayBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushAggregator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushExtractorBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushHandlerBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushListeners.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RequestProcessor.cpp
)
target_link_libraries(ombrel_core_connection PUBLIC
    ombrel_toolkit ombrel_protocol ombrel_platform_di ombrel_platform_runloop
    ombrel_platform_log ombrel_platform_error)
