# The toolkit's business objects, cache, storage connectors, services, extensions of
# the standard types and the screen base, added to the ombrel_toolkit library.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(SQLite3 REQUIRED)
if(NOT TARGET PkgConfig::UUID)
    pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
endif()

function(ombrel_toolkit_add_objects target)
    target_sources(${target} PRIVATE
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTArrayContains.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTBaseConnector.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTBaseService.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTBaseViewController.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTBlocks.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTBusinessObject.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTCacheConnector.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTCoreDataConnector.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTCrypto.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTDataUpdateController.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTDateAdditions.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTEntityService.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTFileSystemConnector.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTGUID.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTKeychainWrapper.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTManagedObject.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTPropertiesFileConnector.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTReflection.cpp
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KTStringEmail.cpp)
    target_link_libraries(${target}
        PUBLIC ombrel_platform_log ombrel_platform_error ombrel_platform_runloop ombrel_platform_di ombrel_platform_secrets
               ombrel_platform_defaults ombrel_platform_paths
        PRIVATE OpenSSL::Crypto ICU::uc ICU::i18n SQLite::SQLite3 PkgConfig::UUID)
endfunction()
