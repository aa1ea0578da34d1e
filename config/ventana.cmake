# Build configuration of the window: its size, its origin, the package information and the feedback
# service admitted by the page's content security policy (the update channel is src/actualizacion's). Read by config/CMakeLists.txt and written into config/ventana.h.

set(CUENZO_VENTANA_ETIQUETA "main")
set(CUENZO_VENTANA_ANCHO 1240)
set(CUENZO_VENTANA_ALTO 820)
set(CUENZO_VENTANA_ANCHO_MINIMO 900)
set(CUENZO_VENTANA_ALTO_MINIMO 600)
# The program's own origin: the page is cuenzo://app/index.html. Local storage is kept per origin, so
# these two never change.
set(CUENZO_ESQUEMA "cuenzo")
set(CUENZO_ANFITRION "app")
set(CUENZO_PAGINA "index.html")

# The package information.
set(CUENZO_PAQUETE "ardel-cuenzo")
set(CUENZO_DESCRIPCION "Contabilidad de doble partida para hogares, independientes y pequeñas empresas de Costa Rica")
set(CUENZO_AUTORES "Velnor")

# The feedback service; its origin is the only remote origin the page may connect to.
set(CUENZO_COMENTARIOS_URL "" CACHE STRING "Feedback service address (https), empty for none")
# Test builds only: admit a loopback http address (a local fixture service).
option(CUENZO_COMENTARIOS_LOCAL "Admit a loopback http address for the feedback service" OFF)

if(NOT CUENZO_COMENTARIOS_URL STREQUAL "")
  if(NOT CUENZO_COMENTARIOS_URL MATCHES "^https://[^/?#@:]+(:[0-9]+)?(/|$)" AND
     NOT (CUENZO_COMENTARIOS_LOCAL AND CUENZO_COMENTARIOS_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost)(:[0-9]+)?(/|$)"))
    message(FATAL_ERROR "CUENZO_COMENTARIOS_URL must be an https address: ${CUENZO_COMENTARIOS_URL}")
  endif()
endif()

set(CUENZO_COMENTARIOS_ORIGEN "")
if(CUENZO_COMENTARIOS_URL MATCHES "^(https?://[^/?#]+)")
  set(CUENZO_COMENTARIOS_ORIGEN "${CMAKE_MATCH_1}")
endif()
