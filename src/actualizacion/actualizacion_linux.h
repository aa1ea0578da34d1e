#pragma once
// The update service on Linux: the channel's "latest.json" over https (the Descargador it is handed,
// plataforma/descarga.h), the package's Ed25519 signature checked with OpenSSL, the running executable
// replaced by rename(2) and the program restarted by execve(2) of that executable. Contract:
// actualizacion.h.
//
// The channel's manifest ("latest.json"):
//   {"version": "0.1.7", "notes": "...", "pub_date": "2026-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../ardel-cuenzo", "signature": "<base64>"}}}
// The package is the program's single executable; its signature covers `mensaje_firmado` of the
// platform key, the version and the package's bytes (firma.h). With OpenSSL's tools:
//   openssl genpkey -algorithm ed25519 -out clave.pem          (kept by the maker, never in the tree)
//   openssl pkey -in clave.pem -pubout -outform DER | base64 -w0   (ARDEL_CUENZO_ACTUALIZACION_CLAVE)
//   { printf 'ardel-cuenzo-actualizacion\n%s\n%s\n' linux-x86_64 0.1.7; cat ardel-cuenzo; } >mensaje
//   openssl pkeyutl -sign -inkey clave.pem -rawin -in mensaje | base64 -w0   ("signature")
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "actualizacion/actualizacion.h"
#include "plataforma/descarga.h"

namespace cuenzo {

class ServicioActualizacionLinux final : public ServicioActualizacion {
 public:
  // Resolves the executable and the arguments of the restart now, while /proc/self/exe still names
  // the installed file. Downloads through `descargas`, which must outlive it.
  ServicioActualizacionLinux(ConfigActualizacion config, Descargador& descargas);

  Busqueda buscar(std::chrono::milliseconds limite) override;
  Hecho descargar_e_instalar(const Actualizacion& actualizacion, const AvisoDescarga& progreso) override;
  std::string reiniciar() override;

  const std::filesystem::path& ejecutable() const { return config_.ejecutable; }

 private:
  std::vector<std::string> rechazadas() const;
  bool rechazada(const std::string& version) const;
  void anotar_rechazada(const std::string& version);

  ConfigActualizacion config_;
  Descargador& descargas_;
  std::mutex instalando_;
};

// Writes `contenido` into a new file beside `destino`, flushes it to disk, gives it the mode of
// `destino` and renames it over `destino`; on any failure `destino` is untouched and the new file is
// removed. The reason on failure.
Hecho reemplazar_ejecutable(const std::filesystem::path& destino, std::string_view contenido);

// execve(2) of `ejecutable` with `argumentos` as argv and this process's environment, after marking
// every descriptor above 2 close-on-exec. Returns only on failure, with the reason.
std::string reiniciar_proceso(const std::filesystem::path& ejecutable,
                              const std::vector<std::string>& argumentos);

}  // namespace cuenzo
