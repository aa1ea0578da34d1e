# The keyring seam: the Secret Service implementation (libsecret) and the in-memory fake for tests.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
add_library(cuenzo_llavero STATIC
  ${CMAKE_CURRENT_LIST_DIR}/llavero_secret.cpp
  ${CMAKE_CURRENT_LIST_DIR}/llavero_memoria.cpp
)
target_include_directories(cuenzo_llavero PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(cuenzo_llavero PRIVATE PkgConfig::LIBSECRET)
