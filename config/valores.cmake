# Build configuration of Ardel Cuenzo: identity and the link allow-list.
# Read by the top-level CMakeLists.txt and written into the generated header config/configuracion.h.

set(CUENZO_NOMBRE "Ardel Cuenzo")
set(CUENZO_IDENTIFICADOR "com.velnor.ardelCuenzo")
# The version is the project's (project() in the top-level CMakeLists.txt).
set(CUENZO_VERSION "${PROJECT_VERSION}")

# The https hosts that cuenzo_abrir_enlace may open, compared byte for byte (exactly 13).
set(CUENZO_HOSTS_ENLACES
  # First AI provider: main site, web site, developer console, support site.
  "www.anthropic.com"
  "claude.ai"
  "console.anthropic.com"
  "support.anthropic.com"
  # Second AI provider: chat site, main site, login site, help site.
  "chatgpt.com"
  "openai.com"
  "auth.openai.com"
  "help.openai.com"
  # The maker's own sites.
  "velnor.com"
  "www.velnor.com"
  "descargas.velnor.com"
  "ayuda.velnor.com"
  # The national tax authority.
  "www.hacienda.go.cr"
)
