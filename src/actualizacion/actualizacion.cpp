#include "actualizacion/actualizacion.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config_actualizacion.h"

namespace cuenzo {
namespace {

struct VersionPartida {
  std::vector<unsigned long long> numeros;
  std::vector<std::string> previa;  // the identifiers after "-", empty for a release
};

bool solo_cifras(const std::string& t) {
  if (t.empty() || t.size() > 18) return false;
  for (unsigned char c : t) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

std::vector<std::string> partir(const std::string& t, char sep) {
  std::vector<std::string> partes;
  std::string actual;
  for (char c : t) {
    if (c == sep) {
      partes.push_back(actual);
      actual.clear();
    } else {
      actual.push_back(c);
    }
  }
  partes.push_back(actual);
  return partes;
}

std::optional<VersionPartida> partir_version(const std::string& texto) {
  std::string t = texto;
  if (auto mas = t.find('+'); mas != std::string::npos) t.resize(mas);  // build metadata: ignored
  VersionPartida v;
  std::string nucleo = t;
  if (auto guion = t.find('-'); guion != std::string::npos) {
    nucleo = t.substr(0, guion);
    v.previa = partir(t.substr(guion + 1), '.');
    for (const auto& id : v.previa) {
      if (id.empty()) return std::nullopt;
      for (unsigned char c : id) {
        if (!std::isalnum(c) && c != '-') return std::nullopt;
      }
    }
  }
  for (const auto& parte : partir(nucleo, '.')) {
    if (!solo_cifras(parte)) return std::nullopt;
    v.numeros.push_back(std::stoull(parte));
  }
  return v;
}

int comparar_identificador(const std::string& a, const std::string& b) {
  bool na = solo_cifras(a), nb = solo_cifras(b);
  if (na && nb) {
    auto x = std::stoull(a), y = std::stoull(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort first
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::string plataforma_de_compilacion() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-desconocida";
#endif
}

std::optional<int> comparar_versiones(const std::string& a, const std::string& b) {
  auto va = partir_version(a);
  auto vb = partir_version(b);
  if (!va || !vb) return std::nullopt;
  size_t n = std::max(va->numeros.size(), vb->numeros.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = i < va->numeros.size() ? va->numeros[i] : 0;
    auto y = i < vb->numeros.size() ? vb->numeros[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (va->previa.empty() != vb->previa.empty()) return va->previa.empty() ? 1 : -1;
  for (size_t i = 0; i < std::min(va->previa.size(), vb->previa.size()); ++i) {
    if (int c = comparar_identificador(va->previa[i], vb->previa[i]); c != 0) return c;
  }
  if (va->previa.size() != vb->previa.size()) return va->previa.size() < vb->previa.size() ? -1 : 1;
  return 0;
}

ConfigActualizacion config_de_compilacion(const std::string& version_actual,
                                          const std::optional<std::filesystem::path>& carpeta_prueba) {
  ConfigActualizacion c;
  c.endpoint = CUENZO_ACTUALIZACION_ENDPOINT;
  c.clave_publica = CUENZO_ACTUALIZACION_CLAVE;
  c.version_actual = version_actual;
  c.plataforma = plataforma_de_compilacion();
#if CUENZO_ACTUALIZACION_CANAL_PRUEBA
  if (carpeta_prueba) {
    std::ifstream archivo(*carpeta_prueba / "actualizacion.json", std::ios::binary);
    if (archivo) {
      std::stringstream texto;
      texto << archivo.rdbuf();
      auto j = nlohmann::json::parse(texto.str(), nullptr, false);
      if (j.is_object()) {
        c.endpoint = j.value("endpoint", std::string());
        c.clave_publica = j.value("clavePublica", std::string());
        c.admitir_http_local = true;
      }
    }
  }
#else
  (void)carpeta_prueba;
#endif
  return c;
}

}  // namespace cuenzo
