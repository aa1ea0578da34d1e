// The update service against a loopback HTTP server of the test's own, with key pairs made here.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "actualizacion/actualizacion.h"
#include "actualizacion/actualizacion_falsa.h"
#include "actualizacion/actualizacion_linux.h"
#include "actualizacion/firma.h"
#include "actualizacion/marca_version.h"
#include "actualizacion/operaciones.h"
#include "config/configuracion.h"

namespace cuenzo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A small HTTP/1.1 server on 127.0.0.1 that serves fixed answers by path, one thread per connection.
class ServidorPrueba {
 public:
  struct Recurso {
    int estado = 200;
    std::string cuerpo;
    milliseconds demora{0};
    bool sin_largo = false;  // no Content-Length: the body ends when the connection closes
    milliseconds goteo{0};   // the body one byte at a time, this long apart
  };

  ServidorPrueba() {
    escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    dir.sin_port = 0;
    if (::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(escucha_, 16) != 0) {
      throw std::runtime_error("no se pudo abrir el servidor de prueba");
    }
    socklen_t largo = sizeof dir;
    ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &largo);
    puerto_ = ntohs(dir.sin_port);
    aceptador_ = std::thread([this] { aceptar(); });
  }
  ~ServidorPrueba() {
    {
      std::lock_guard<std::mutex> g(m_);
      parar_ = true;
    }
    cv_.notify_all();
    aceptador_.join();
    for (auto& h : hilos_) h.join();
    ::close(escucha_);
  }

  void poner(const std::string& ruta, Recurso r) {
    std::lock_guard<std::mutex> g(m_);
    recursos_[ruta] = std::move(r);
  }
  std::string url(const std::string& ruta) const {
    return "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
  }
  int pedidos(const std::string& ruta) {
    std::lock_guard<std::mutex> g(m_);
    return pedidos_[ruta];
  }
  // Ends every trickling answer at once.
  void cortar_goteos() {
    {
      std::lock_guard<std::mutex> g(m_);
      cortar_ = true;
    }
    cv_.notify_all();
  }

 private:
  void aceptar() {
    for (;;) {
      {
        std::lock_guard<std::mutex> g(m_);
        if (parar_) return;
      }
      pollfd p{escucha_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::lock_guard<std::mutex> g(m_);
      hilos_.emplace_back([this, c] { atender(c); });
    }
  }

  void atender(int c) {
    std::string pedido;
    char buf[4096];
    while (pedido.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      pedido.append(buf, static_cast<size_t>(n));
    }
    std::istringstream linea(pedido.substr(0, pedido.find("\r\n")));
    std::string metodo, ruta;
    linea >> metodo >> ruta;
    Recurso r;
    bool hay = false;
    {
      std::unique_lock<std::mutex> g(m_);
      ++pedidos_[ruta];
      if (auto it = recursos_.find(ruta); it != recursos_.end()) {
        r = it->second;
        hay = true;
      }
      if (hay && r.demora.count() > 0) {
        cv_.wait_for(g, r.demora, [this] { return parar_; });
      }
    }
    if (!hay) r = Recurso{404, "no existe"};
    std::string respuesta = "HTTP/1.1 " + std::to_string(r.estado) + " X\r\nConnection: close\r\n";
    if (!r.sin_largo) respuesta += "Content-Length: " + std::to_string(r.cuerpo.size()) + "\r\n";
    respuesta += "\r\n";
    if (r.goteo.count() == 0) respuesta += r.cuerpo;
    size_t enviado = 0;
    while (enviado < respuesta.size()) {
      ssize_t n = ::send(c, respuesta.data() + enviado, respuesta.size() - enviado, MSG_NOSIGNAL);
      if (n <= 0) break;
      enviado += static_cast<size_t>(n);
    }
    if (r.goteo.count() > 0) {
      int uno = 1;  // each byte leaves at once
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    }
    for (size_t i = 0; r.goteo.count() > 0 && i < r.cuerpo.size(); ++i) {
      if (::send(c, r.cuerpo.data() + i, 1, MSG_NOSIGNAL) != 1) break;
      std::unique_lock<std::mutex> g(m_);
      if (cv_.wait_for(g, r.goteo, [this] { return parar_ || cortar_; })) break;
    }
    ::shutdown(c, SHUT_WR);
    ::close(c);
  }

  int escucha_ = -1;
  int puerto_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  bool parar_ = false;
  bool cortar_ = false;
  std::map<std::string, Recurso> recursos_;
  std::map<std::string, int> pedidos_;
  std::thread aceptador_;
  std::vector<std::thread> hilos_;
};

struct ParClaves {
  std::string publica_base64;
  std::string semilla;
};

ParClaves nuevo_par() {
  EVP_PKEY* k = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  unsigned char pub[32], priv[32];
  size_t lp = 32, lv = 32;
  EVP_PKEY_get_raw_public_key(k, pub, &lp);
  EVP_PKEY_get_raw_private_key(k, priv, &lv);
  EVP_PKEY_free(k);
  return {a_base64(std::string(reinterpret_cast<char*>(pub), lp)),
          std::string(reinterpret_cast<char*>(priv), lv)};
}

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string marca(const std::string& version) {
  return std::string(kInicioMarcaVersion) + version + kFinMarcaVersion;
}

// A program of `version`: it carries that version's mark.
std::string paquete_de(const std::string& version, size_t largo, char semilla) {
  std::string p = "\x7f" "ELF programa nuevo " + marca(version) + " ";
  while (p.size() < largo) p.push_back(static_cast<char>(semilla + p.size() % 61));
  return p;
}

class CanalPrueba : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta_ = fs::temp_directory_path() /
               ("cuenzo-actualizacion-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(carpeta_);
    fs::create_directories(carpeta_);
    datos_ = carpeta_.string() + "-datos";
    fs::remove_all(datos_);
    fs::create_directories(datos_);
    programa_ = carpeta_ / "ardel-cuenzo";
    std::ofstream(programa_, std::ios::binary) << kProgramaViejo;
    fs::permissions(programa_, fs::perms(0755));
    claves_ = nuevo_par();
  }
  void TearDown() override {
    fs::remove_all(carpeta_);
    fs::remove_all(datos_);
  }

  DescargadorCurl curl_;

  ConfigActualizacion config() const {
    ConfigActualizacion c;
    c.endpoint = servidor_.url("/latest.json");
    c.clave_publica = claves_.publica_base64;
    c.version_actual = "0.1.6";
    c.plataforma = "linux-x86_64";
    c.ejecutable = programa_;
    c.argumentos = {programa_.string()};
    c.admitir_http_local = true;
    c.archivo_rechazadas = datos_ / "versiones-rechazadas.txt";
    return c;
  }

  // Publishes `version` with `paquete` and the signature `firma` (made with the test's key over
  // the same version and platform when not given).
  void publicar(const std::string& version, const std::string& paquete, std::string firma = {},
                bool sin_largo = false) {
    if (firma.empty()) firma = *firmar_semilla(claves_.semilla, mensaje_firmado("linux-x86_64", version, paquete));
    std::string manifiesto = R"({"version":")" + version +
                             R"(","notes":"Correcciones","pub_date":"2026-01-31T12:00:00Z","platforms":{)"
                             R"("linux-x86_64":{"url":")" + servidor_.url("/paquete") +
                             R"(","signature":")" + firma + R"("}}})";
    servidor_.poner("/latest.json", {200, manifiesto});
    ServidorPrueba::Recurso r{200, paquete};
    r.sin_largo = sin_largo;
    servidor_.poner("/paquete", r);
  }

  // The folder holds only the installed program, with the content given.
  void programa_es(const std::string& contenido) {
    EXPECT_TRUE(leer(programa_) == contenido) << "the installed program is not the one expected";
    int archivos = 0;
    for (const auto& e : fs::directory_iterator(carpeta_)) {
      (void)e;
      ++archivos;
    }
    EXPECT_EQ(archivos, 1) << "a temporary file was left beside the program";
  }

  static constexpr const char* kProgramaViejo = "\x7f" "ELF programa 0.1.6";
  ServidorPrueba servidor_;
  fs::path carpeta_;
  fs::path datos_;
  fs::path programa_;
  ParClaves claves_;
};

TEST_F(CanalPrueba, SinCanalNoHayActualizacionYNoSeConsultaLaRed) {
  for (int caso = 0; caso < 2; ++caso) {
    auto c = config();
    (caso == 0 ? c.endpoint : c.clave_publica).clear();
    ServicioActualizacionLinux s(c, curl_);
    auto inicio = std::chrono::steady_clock::now();
    Busqueda b = s.buscar(milliseconds(5000));
    EXPECT_TRUE(b.ok());
    EXPECT_FALSE(b.ok() && b->has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, milliseconds(100));
    Actualizacion a{"0.1.7", "0.1.6", "", "", servidor_.url("/paquete"), "x"};
    EXPECT_FALSE(s.descargar_e_instalar(a, {}).error().empty());
  }
  EXPECT_EQ(servidor_.pedidos("/latest.json"), 0);
  EXPECT_EQ(servidor_.pedidos("/paquete"), 0);
}

TEST_F(CanalPrueba, UnPaqueteFirmadoSeInstalaConSuProgreso) {
  for (bool sin_largo : {false, true}) {
    SCOPED_TRACE(sin_largo ? "without a length" : "with a length");
    std::ofstream(programa_, std::ios::binary | std::ios::trunc) << kProgramaViejo;
    const std::string paquete = paquete_de("0.1.7", 3 * 1024 * 1024 + 17, sin_largo ? 'a' : 'A');
    publicar("0.1.7", paquete, {}, sin_largo);
    ServicioActualizacionLinux s(config(), curl_);

    Busqueda b = s.buscar(milliseconds(5000));
    ASSERT_TRUE(b.ok()) << b.error();
    ASSERT_TRUE(*b);
    const auto& actualizacion = *b;
    EXPECT_EQ(actualizacion->version, "0.1.7");
    EXPECT_EQ(actualizacion->version_actual, "0.1.6");
    EXPECT_EQ(actualizacion->notas, "Correcciones");
    EXPECT_EQ(actualizacion->fecha, "2026-01-31T12:00:00Z");

    std::vector<EventoDescarga> eventos;
    std::string error =
        s.descargar_e_instalar(*actualizacion, [&](const EventoDescarga& e) { eventos.push_back(e); }).error();
    ASSERT_EQ(error, "");
    programa_es(paquete);
    EXPECT_EQ(static_cast<unsigned>(fs::status(programa_).permissions()) & 0777, 0755u);

    ASSERT_GE(eventos.size(), 3u);
    EXPECT_EQ(eventos.front().tipo, EventoDescarga::Tipo::inicio);
    if (sin_largo) {
      EXPECT_FALSE(eventos.front().largo_total);
    } else {
      EXPECT_EQ(eventos.front().largo_total, std::optional<std::uint64_t>(paquete.size()));
    }
    EXPECT_EQ(eventos.back().tipo, EventoDescarga::Tipo::fin);
    std::uint64_t suma = 0;
    for (size_t i = 1; i + 1 < eventos.size(); ++i) {
      EXPECT_EQ(eventos[i].tipo, EventoDescarga::Tipo::avance);
      suma += eventos[i].largo_trozo;
    }
    EXPECT_EQ(suma, paquete.size());
    EXPECT_GT(eventos.size(), 3u) << "a 3 MiB download reports progress more than once";
  }
}

TEST_F(CanalPrueba, UnPaqueteQueNoCorrespondeALaFirmaSeRechazaYNadaCambia) {
  const std::string paquete = paquete_de("0.1.7", 200000, 'q');
  ParClaves otra = nuevo_par();
  auto firma = [&](const ParClaves& k, const std::string& plataforma, const std::string& version,
                   const std::string& datos) {
    return *firmar_semilla(k.semilla, mensaje_firmado(plataforma, version, datos));
  };
  std::string alterado = paquete;
  alterado[123456] ^= 0x01;
  struct Caso {
    const char* nombre;
    std::string version;
    std::string servido;
    std::string firma;
  } casos[] = {
      {"one byte changed after signing", "0.1.7", alterado, firma(claves_, "linux-x86_64", "0.1.7", paquete)},
      {"signed with another key", "0.1.7", paquete, firma(otra, "linux-x86_64", "0.1.7", paquete)},
      {"signed for another version", "0.1.8", paquete, firma(claves_, "linux-x86_64", "0.1.7", paquete)},
      {"signed for another platform", "0.1.7", paquete, firma(claves_, "linux-aarch64", "0.1.7", paquete)},
      {"a signature that is not base64", "0.1.7", paquete, "no-es-base64!"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    publicar(caso.version, caso.servido, caso.firma);
    ServicioActualizacionLinux s(config(), curl_);
    Busqueda b = s.buscar(milliseconds(5000));
    ASSERT_TRUE(b.ok() && b->has_value()) << b.error();
    std::string error = s.descargar_e_instalar(**b, {}).error();
    EXPECT_NE(error.find("firma"), std::string::npos) << error;
    programa_es(kProgramaViejo);
  }
}

TEST_F(CanalPrueba, UnaVersionQueNoEsMasNuevaNoSeOfreceNiSeInstala) {
  for (const char* version : {"0.1.5", "0.1.6", "0.0.9", "0.1.6-beta.2"}) {
    SCOPED_TRACE(version);
    publicar(version, paquete_de(version, 1000, 'v'));
    ServicioActualizacionLinux s(config(), curl_);
    Busqueda b = s.buscar(milliseconds(5000));
    EXPECT_TRUE(b.ok()) << b.error();
    EXPECT_FALSE(b.ok() && b->has_value());
    // Even when asked directly with a valid signature, an older package is not installed.
    Actualizacion a{version, "0.1.6", "", "", servidor_.url("/paquete"),
                    *firmar_semilla(claves_.semilla, mensaje_firmado("linux-x86_64", version, paquete_de(version, 1000, 'v')))};
    EXPECT_NE(s.descargar_e_instalar(a, {}).error(), "");
  }
  EXPECT_EQ(servidor_.pedidos("/paquete"), 0);
  programa_es(kProgramaViejo);
}

TEST_F(CanalPrueba, UnPaqueteConElProgramaDeOtraVersionNoSeInstalaNiSeVuelveAOfrecer) {
  const std::string relleno = paquete_de("0.1.7", 5000, 'm').substr(40);
  struct Caso {
    const char* nombre;
    std::string paquete;
    const char* error;
  } casos[] = {
      {"the program of the running version", paquete_de("0.1.6", 5000, 'm'),
       "version_distinta: el paquete de la versión 0.1.7 trae el programa de la versión 0.1.6"},
      {"no mark", "\x7f" "ELF programa sin marca " + relleno,
       "version_distinta: el paquete de la versión 0.1.7 no trae la marca de ninguna versión"},
      {"two marks that disagree", paquete_de("0.1.7", 5000, 'm') + marca("0.1.8"),
       "version_distinta: el paquete de la versión 0.1.7 no trae la marca de ninguna versión"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    fs::remove_all(datos_);
    fs::create_directories(datos_);
    std::ofstream(programa_, std::ios::binary | std::ios::trunc) << kProgramaViejo;
    publicar("0.1.7", caso.paquete);
    const int antes = servidor_.pedidos("/paquete");
    {
      ServicioActualizacionLinux s(config(), curl_);
      Busqueda b = s.buscar(milliseconds(5000));
      ASSERT_TRUE(b.ok() && b->has_value()) << b.error();
      EXPECT_EQ(s.descargar_e_instalar(**b, {}).error(), caso.error);
      programa_es(kProgramaViejo);
      // Not offered again, by this service or the next start's.
      b = s.buscar(milliseconds(5000));
      EXPECT_TRUE(b.ok() && !b->has_value()) << b.error();
    }
    Busqueda b = ServicioActualizacionLinux(config(), curl_).buscar(milliseconds(5000));
    EXPECT_TRUE(b.ok() && !b->has_value()) << b.error();
    EXPECT_EQ(servidor_.pedidos("/paquete"), antes + 1);

    // The next version still comes, and installs.
    const std::string siguiente = paquete_de("0.1.8", 5000, 'n');
    publicar("0.1.8", siguiente);
    ServicioActualizacionLinux s(config(), curl_);
    b = s.buscar(milliseconds(5000));
    ASSERT_TRUE(b.ok() && b->has_value()) << b.error();
    EXPECT_EQ((*b)->version, "0.1.8");
    EXPECT_EQ(s.descargar_e_instalar(**b, {}).error(), "");
    programa_es(siguiente);
  }
}

TEST_F(CanalPrueba, UnaMarcaIncompletaNoCuentaYCadaProgramaLlevaLaSuya) {
  // A start of a mark without its end, or with too long a version, is no mark.
  const std::string paquete = paquete_de("0.1.7", 5000, 'i') + std::string(kInicioMarcaVersion) + "0.1.6" +
                              std::string(kInicioMarcaVersion) + std::string(65, '1') + kFinMarcaVersion;
  publicar("0.1.7", paquete);
  ServicioActualizacionLinux s(config(), curl_);
  Busqueda b = s.buscar(milliseconds(5000));
  ASSERT_TRUE(b.ok() && b->has_value()) << b.error();
  EXPECT_EQ(s.descargar_e_instalar(**b, {}).error(), "");
  programa_es(paquete);

  EXPECT_EQ(version_del_programa(leer("/proc/self/exe")), std::optional<std::string>(std::string(config::version)));
  EXPECT_EQ(version_del_programa(marca_de_este_programa()), std::optional<std::string>(std::string(config::version)));
  EXPECT_EQ(version_del_programa(std::string(kInicioMarcaVersion)), std::nullopt);
  EXPECT_EQ(version_del_programa(marca("")), std::nullopt);
}

// Runs the install of the update on offer with a watch: a download still running after `tope` is
// cut at the server, so the test fails instead of hanging. The error and the time taken.
std::pair<std::string, milliseconds> instalar_vigilado(ServidorPrueba& servidor, ServicioActualizacionLinux& s,
                                                       milliseconds tope) {
  Busqueda b = s.buscar(milliseconds(5000));
  if (!b.ok() || !b->has_value()) return {"no se ofreció la actualización", milliseconds(0)};
  const Actualizacion a = **b;
  const auto inicio = std::chrono::steady_clock::now();
  auto instalacion = std::async(std::launch::async, [&] { return s.descargar_e_instalar(a, {}).error(); });
  if (instalacion.wait_for(tope) != std::future_status::ready) servidor.cortar_goteos();
  std::string error = instalacion.get();
  return {error, std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - inicio)};
}

TEST_F(CanalPrueba, UnaDescargaQueGoteaTerminaYDiceQueLimiteAlcanzo) {
  const std::string paquete = paquete_de("0.1.7", 100000, 'g');
  struct Caso {
    const char* nombre;
    milliseconds entre_bytes;
    std::uint64_t velocidad_minima;
    milliseconds descarga_maxima;
    const char* error;
    milliseconds desde;
  } casos[] = {
      {"below the lowest speed over the window", milliseconds(100) /* 10 bytes a second */, 1000,
       milliseconds(60000), "descarga: trajo menos de 1000 bytes por segundo durante 1 s", milliseconds(900)},
      {"over the total time", milliseconds(2) /* some 400 bytes a second */, 1, milliseconds(2000),
       "descarga: superó su tiempo máximo de 2 s", milliseconds(1900)},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    publicar("0.1.7", paquete);
    ServidorPrueba::Recurso r{200, paquete};
    r.goteo = caso.entre_bytes;
    servidor_.poner("/paquete", r);
    auto c = config();
    c.velocidad_minima = caso.velocidad_minima;
    c.ventana_velocidad = std::chrono::seconds(1);
    c.descarga_maxima = caso.descarga_maxima;
    ServicioActualizacionLinux s(c, curl_);
    auto [error, tardo] = instalar_vigilado(servidor_, s, milliseconds(10000));
    EXPECT_EQ(error, caso.error);
    EXPECT_GE(tardo, caso.desde);
    EXPECT_LT(tardo, milliseconds(6000));
    programa_es(kProgramaViejo);
  }
  // The limits of every build.
  const ConfigActualizacion porDefecto;
  EXPECT_EQ(porDefecto.descarga_maxima, std::chrono::minutes(30));
  EXPECT_EQ(porDefecto.velocidad_minima, 1024u);
  EXPECT_EQ(porDefecto.ventana_velocidad, std::chrono::seconds(60));
}

TEST_F(CanalPrueba, UnCanalLentoOMaloEsUnaBusquedaFallida) {
  struct Caso {
    const char* nombre;
    ServidorPrueba::Recurso manifiesto;
  } casos[] = {
      {"not JSON", {200, "<html>hola</html>"}},
      {"no version", {200, R"({"platforms":{}})"}},
      {"a version that is not one", {200, R"({"version":"siete","platforms":{}})"}},
      {"no package for this platform", {200, R"({"version":"0.2.0","platforms":{"linux-aarch64":{"url":"https://x/y","signature":"AA=="}}})"}},
      {"a package over plain http elsewhere", {200, R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"http://ejemplo.com/p","signature":"AA=="}}})"}},
      {"not found", {404, "no"}},
      {"server error", {503, "{}"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    servidor_.poner("/latest.json", caso.manifiesto);
    Busqueda b = ServicioActualizacionLinux(config(), curl_).buscar(milliseconds(5000));
    EXPECT_FALSE(b.ok());
    EXPECT_FALSE(b.ok() && b->has_value());
    EXPECT_FALSE(b.error().empty());
  }

  ServidorPrueba::Recurso lento{200, R"({"version":"0.1.7"})"};
  lento.demora = milliseconds(4000);
  servidor_.poner("/latest.json", lento);
  auto inicio = std::chrono::steady_clock::now();
  Busqueda b = ServicioActualizacionLinux(config(), curl_).buscar(milliseconds(300));
  EXPECT_FALSE(b.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, milliseconds(1500));
}

TEST_F(CanalPrueba, SoloHttpsFueraDeLasPruebas) {
  publicar("0.1.7", paquete_de("0.1.7", 1000, 'h'));
  auto c = config();
  c.admitir_http_local = false;
  Busqueda b = ServicioActualizacionLinux(c, curl_).buscar(milliseconds(5000));
  EXPECT_FALSE(b.ok());
  EXPECT_EQ(servidor_.pedidos("/latest.json"), 0);
}

TEST(Versiones, OrdenDeVersiones) {
  struct Caso {
    const char* a;
    const char* b;
    int signo;
  } casos[] = {
      {"0.1.6", "0.1.6", 0},   {"0.1.7", "0.1.6", 1},       {"0.1.10", "0.1.9", 1},
      {"0.2", "0.1.99", 1},    {"1.0.0", "1", 0},           {"0.1.6", "0.1.6-rc.1", 1},
      {"0.1.6-rc.2", "0.1.6-rc.10", -1}, {"0.1.6-rc.1", "0.1.6-beta", 1}, {"0.1.6-alpha", "0.1.6-alpha.1", -1}, {"0.1.6+abc", "0.1.6", 0},
  };
  for (const auto& c : casos) {
    auto r = comparar_versiones(c.a, c.b);
    ASSERT_TRUE(r) << c.a << " " << c.b;
    EXPECT_EQ((*r > 0) - (*r < 0), c.signo) << c.a << " vs " << c.b;
  }
  for (const char* malo : {"", "v0.1.6", "0..1", "0.1.x", "0.1.6-", "1.2.3-a..b"}) {
    EXPECT_FALSE(comparar_versiones(malo, "0.1.6")) << malo;
  }
}

TEST(Firma, ClavesEnSusDosFormasYBase64Estricto) {
  ParClaves k = nuevo_par();
  auto cruda = desde_base64(k.publica_base64);
  ASSERT_TRUE(cruda);
  std::string der = std::string("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12) + *cruda;
  const std::string firma = *firmar_semilla(k.semilla, "mensaje");
  EXPECT_EQ(verificar_firma(k.publica_base64, firma, "mensaje").error(), "");
  EXPECT_EQ(verificar_firma(a_base64(der), firma, "mensaje").error(), "");
  EXPECT_NE(verificar_firma(k.publica_base64, firma, "mensajE").error(), "");
  EXPECT_NE(verificar_firma(a_base64(cruda->substr(1)), firma, "mensaje").error(), "");
  EXPECT_EQ(desde_base64("aGk="), std::optional<std::string>("hi"));
  EXPECT_FALSE(desde_base64("aGk"));
  EXPECT_FALSE(desde_base64("a=Gk"));
  EXPECT_FALSE(desde_base64("aG*="));
}

TEST(Operaciones, LaPaginaInstalaSoloLoQueElCanalOfrecio) {
  ServicioActualizacionFalso falso;
  OperacionesActualizacion ops(falso);
  std::vector<Json> emitidos;
  auto emitir = [&](const Json& j) { emitidos.push_back(j); };

  EXPECT_FALSE(ops.atender("plugin:dialog|open", Json::object(), emitir));
  EXPECT_FALSE(OperacionesActualizacion::es_operacion("plugin:updater|install"));
  EXPECT_TRUE(OperacionesActualizacion::es_operacion("plugin:process|restart"));

  // Nothing checked yet: nothing to install.
  auto r = ops.atender("plugin:updater|download_and_install", Json::object(), emitir);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(falso.instalaciones, 0);

  r = ops.atender("plugin:updater|check", Json{{"timeout", 15000}}, emitir);
  ASSERT_TRUE(r && r->ok());
  EXPECT_TRUE(r->valor().is_null());
  EXPECT_EQ(falso.ultimo_limite, milliseconds(15000));

  falso.respuesta = std::optional<Actualizacion>(Actualizacion{"0.1.7", "0.1.6", "2026-01-31", "Notas", "https://x/p", "f"});
  falso.eventos = {{EventoDescarga::Tipo::inicio, std::uint64_t{10}, 0},
                   {EventoDescarga::Tipo::avance, std::nullopt, 10},
                   {EventoDescarga::Tipo::fin, std::nullopt, 0}};
  r = ops.atender("plugin:updater|check", Json::object(), emitir);
  ASSERT_TRUE(r && r->ok());
  EXPECT_EQ(r->valor().dump(),
            R"({"version":"0.1.7","currentVersion":"0.1.6","date":"2026-01-31","body":"Notas"})");
  EXPECT_EQ(falso.ultimo_limite, milliseconds(5000));

  r = ops.atender("plugin:updater|download_and_install", Json{{"version", "0.1.8"}}, emitir);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(falso.instalaciones, 0);

  r = ops.atender("plugin:updater|download_and_install", Json{{"version", "0.1.7"}}, emitir);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(falso.instalada, "0.1.7");
  ASSERT_EQ(emitidos.size(), 3u);
  EXPECT_EQ(emitidos[0].dump(), R"({"event":"Started","data":{"contentLength":10}})");
  EXPECT_EQ(emitidos[1].dump(), R"({"event":"Progress","data":{"chunkLength":10}})");
  EXPECT_EQ(emitidos[2].dump(), R"({"event":"Finished","data":null})");

  falso.error_instalacion = "firma: la firma no corresponde al paquete";
  r = ops.atender("plugin:updater|download_and_install", Json::object(), emitir);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(r->error(), falso.error_instalacion);

  falso.respuesta = Fallo{"tiempo agotado"};
  r = ops.atender("plugin:updater|check", Json::object(), emitir);
  EXPECT_FALSE(r->ok());
  // A failed check forgets nothing it should not: the install still takes the last offer.
  r = ops.atender("plugin:process|restart", Json::object(), emitir);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(falso.reinicios, 1);

  EXPECT_EQ(OperacionesActualizacion::guion_evento(Json{{"event", "a\u2028\"b"}}),
            R"(window.dispatchEvent(new CustomEvent("cuenzo-actualizacion",{detail:{"event":"a\u2028\"b"}}));)");
}

TEST(Reinicio, ElProgramaVuelveConSusArgumentosYSuEntornoSinDescriptoresHeredados) {
  fs::path salida = fs::temp_directory_path() / ("cuenzo-reinicio-" + std::to_string(::getpid()));
  fs::remove(salida);
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ::setenv("CUENZO_PRUEBA_REINICIO", "valor con espacios", 1);
    int suelto = ::open("/dev/null", O_RDONLY);  // without close-on-exec
    ConfigActualizacion c;
    c.ejecutable = "/bin/sh";
    c.argumentos = {"sh", "-c",
                    "if [ -e /proc/$$/fd/$2 ]; then d=abierto; else d=cerrado; fi; "
                    "printf '%s|%s|%s' \"$CUENZO_PRUEBA_REINICIO\" \"$1\" \"$d\" > \"$3\"",
                    "sh", "primer argumento", std::to_string(suelto), salida.string()};
    DescargadorCurl curl;
    ServicioActualizacionLinux s(c, curl);
    s.reiniciar();
    ::_exit(99);
  }
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(leer(salida), "valor con espacios|primer argumento|cerrado");
  fs::remove(salida);
}

}  // namespace
}  // namespace cuenzo
