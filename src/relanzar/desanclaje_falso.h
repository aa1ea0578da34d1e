#pragma once
// A relaunch platform for tests: answers what it is told, keeps what it was asked, and never ends the
// process. Follows the interface of relanzar/desanclaje.h.
#include <optional>
#include <string>
#include <vector>

#include "relanzar/desanclaje.h"

namespace cuenzo {

class PlataformaDesanclajeFalsa final : public PlataformaDesanclaje {
 public:
  // What it answers; by default a translocated copy whose real bundle is found and opens.
  std::optional<std::string> ejecutable =
      "/private/var/folders/x/AppTranslocation/ABC/d/Ardel Cuenzo.app/Contents/MacOS/ardel";
  Reloj::time_point momento = Reloj::time_point(std::chrono::seconds(1'000'000));
  std::optional<Reloj::time_point> marcador;
  std::optional<std::string> origen = std::string("/Applications/Ardel Cuenzo.app");
  Marca marca = Marca::quitada;
  std::optional<int> estado_apertura = 0;

  // What it was asked.
  int marcadores_escritos = 0;
  std::vector<std::string> marcas_quitadas, aperturas;
  std::optional<int> salida;

  std::optional<std::string> ruta_ejecutable() override { return ejecutable; }
  Reloj::time_point ahora() override { return momento; }
  std::optional<Reloj::time_point> hora_marcador() override { return marcador; }
  void escribir_marcador() override {
    ++marcadores_escritos;
    marcador = momento;
  }
  std::optional<std::string> origen_montaje(const std::string&) override { return origen; }
  Marca quitar_marca_descarga(const std::string& p) override {
    marcas_quitadas.push_back(p);
    return marca;
  }
  std::optional<int> abrir_nueva_instancia(const std::string& p) override {
    aperturas.push_back(p);
    return estado_apertura;
  }
  void salir(int e) override { salida = e; }  // kept, not done
};

}  // namespace cuenzo
