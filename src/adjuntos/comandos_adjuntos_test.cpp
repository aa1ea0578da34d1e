#include "adjuntos/comandos_adjuntos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <iterator>

#include "adjuntos/archivo_adjunto.h"
#include "nucleo/prueba_util.h"

namespace cuenzo::adjuntos {
namespace {

using prueba::CarpetaTemporal;

const std::string kBase = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// Dialogs answered from a queue; it records what each dialog was asked.
struct DialogosGuionados : Dialogos {
  std::deque<std::optional<std::filesystem::path>> respuestas;
  int llamadas = 0;
  std::string propuesto;
  std::vector<FiltroArchivo> filtros;
  std::optional<std::filesystem::path> siguiente() {
    ++llamadas;
    if (respuestas.empty()) return std::nullopt;
    auto r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  std::optional<std::filesystem::path> guardar(const std::string&, const std::string& nombre,
                                               const std::vector<FiltroArchivo>& f) override {
    propuesto = nombre;
    filtros = f;
    return siguiente();
  }
  std::optional<std::filesystem::path> abrir(const std::string&, const std::vector<FiltroArchivo>& f) override {
    filtros = f;
    return siguiente();
  }
};

std::string leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct Banco {
  CarpetaTemporal t;
  Estado estado;
  DialogosGuionados dialogos;
  std::filesystem::path datos = t.ruta() / "datos";
  std::filesystem::path adjuntos = datos / "adjuntos";
  explicit Banco(bool abierta = true) {
    std::filesystem::create_directories(datos);
    estado.guardar_carpeta_datos(datos);
    if (abierta) estado.guardar_base(nullptr, kBase);
  }
  std::filesystem::path archivo(const std::string& nombre, const std::string& contenido) {
    const auto p = t.ruta() / nombre;
    std::ofstream(p, std::ios::binary) << contenido;
    return p;
  }
  std::size_t guardados() const {
    if (!std::filesystem::exists(adjuntos)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(adjuntos), {}));
  }
  Respuesta elegir_archivo(const std::filesystem::path& p) {
    dialogos.respuestas.push_back(p);
    return elegir(estado, dialogos);
  }
};

TEST(AdjuntoElegir, StoresAChosenPhotoEncryptedAndAnswersItsInfoInOrder) {
  Banco b;
  const auto r = b.elegir_archivo(b.archivo("FACTURA.JPG", "abc"));
  ASSERT_TRUE(r.ok()) << r.error();
  const Json& info = r.valor();
  std::vector<std::string> claves;
  for (auto it = info.begin(); it != info.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"id", "nombre", "tipo", "tamano"}));
  const std::string id = info["id"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(info["nombre"], "FACTURA.JPG");
  EXPECT_EQ(info["tipo"], "image/jpeg");
  EXPECT_EQ(info["tamano"], 3);
  const auto bin = b.adjuntos / (id + ".bin");
  EXPECT_EQ(std::filesystem::file_size(bin), 31u);
  struct stat datos {};
  ASSERT_EQ(::stat(bin.c_str(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0600u);
  EXPECT_EQ(leer(bin).find("abc"), std::string::npos);
  EXPECT_EQ(ver(b.estado, id).valor(), "YWJj");
  // One filter with the six extensions in order.
  ASSERT_EQ(b.dialogos.filtros.size(), 1u);
  EXPECT_EQ(b.dialogos.filtros[0].nombre, "PDF o foto");
  EXPECT_EQ(b.dialogos.filtros[0].extensiones,
            (std::vector<std::string>{"pdf", "png", "jpg", "jpeg", "heic", "webp"}));
}

TEST(AdjuntoElegir, TakesTypesByTheirLastExtensionOnly) {
  struct Caso {
    std::string nombre;
    std::string tipo;  // empty: archivo_no_valido
  };
  Banco b;
  std::size_t esperados = 0;
  for (const Caso& c : {Caso{"a.b.PDF", "application/pdf"}, Caso{"x.png", "image/png"}, Caso{"x.Jpeg", "image/jpeg"},
                        Caso{"IMG.HEIC", "image/heic"}, Caso{"v.webp", "image/webp"}, Caso{"foto.gif", ""},
                        Caso{".pdf", ""}, Caso{"sinext", ""}, Caso{"x.pdf.exe", ""}, Caso{"x.", ""}}) {
    const auto r = b.elegir_archivo(b.archivo(c.nombre, "1234"));
    if (c.tipo.empty()) {
      EXPECT_FALSE(r.ok()) << c.nombre;
      EXPECT_EQ(r.error(), "archivo_no_valido") << c.nombre;
    } else {
      ASSERT_TRUE(r.ok()) << c.nombre << ": " << r.error();
      EXPECT_EQ(r.valor()["tipo"], c.tipo);
      EXPECT_EQ(r.valor()["nombre"], c.nombre);
      ++esperados;
    }
    EXPECT_EQ(b.guardados(), esperados) << c.nombre;
  }
}

TEST(AdjuntoElegir, ChecksTheSizeLimit) {
  Banco b;
  const auto justo = b.elegir_archivo(b.archivo("justo.pdf", std::string(kLimiteTamano, 'p')));
  ASSERT_TRUE(justo.ok()) << justo.error();
  EXPECT_EQ(justo.valor()["tamano"], 15728640);
  const auto vacio = b.elegir_archivo(b.archivo("v.webp", ""));
  ASSERT_TRUE(vacio.ok());
  EXPECT_EQ(vacio.valor()["tamano"], 0);
  EXPECT_EQ(ver(b.estado, vacio.valor()["id"]).valor(), "");
  const auto grande = b.elegir_archivo(b.archivo("grande.pdf", std::string(kLimiteTamano + 1, 'p')));
  EXPECT_EQ(grande.error(), "archivo_grande");
  EXPECT_EQ(b.guardados(), 2u);
}

TEST(AdjuntoElegir, RefusesWhatIsNotARegularReadableFile) {
  Banco b;
  // A folder, a FIFO (which must not block), a missing file: each refused with the system's text.
  std::filesystem::create_directories(b.t.ruta() / "carpeta.pdf");
  ASSERT_EQ(::mkfifo((b.t.ruta() / "tubo.pdf").c_str(), 0600), 0);
  for (const char* nombre : {"carpeta.pdf", "tubo.pdf", "falta.pdf"}) {
    const auto r = b.elegir_archivo(b.t.ruta() / nombre);
    EXPECT_FALSE(r.ok()) << nombre;
    EXPECT_NE(r.error(), "") << nombre;
  }
  EXPECT_EQ(b.guardados(), 0u);
}

TEST(AdjuntoElegir, CancelledAnswersNullAndStoresNothing) {
  Banco b;
  b.dialogos.respuestas.push_back(std::nullopt);
  const auto r = elegir(b.estado, b.dialogos);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.valor().is_null());
  EXPECT_EQ(b.guardados(), 0u);
}

TEST(AdjuntoComandos, WithoutADatabaseOnlyDeleteWorksAndNoDialogIsShown) {
  Banco b(false);
  const std::string ceros(32, '0');
  EXPECT_EQ(elegir(b.estado, b.dialogos).error(), "base_no_abierta");
  EXPECT_EQ(ver(b.estado, ceros).error(), "base_no_abierta");
  EXPECT_EQ(descargar(b.estado, b.dialogos, ceros, "x.pdf").error(), "base_no_abierta");
  EXPECT_EQ(b.dialogos.llamadas, 0);
  EXPECT_TRUE(borrar(b.estado, ceros).ok());
  EXPECT_EQ(borrar(b.estado, "abc").error(), "identificador de adjunto inválido");
}

TEST(AdjuntoComandos, ABrokenDataFolderLockNeverFallsBackToTheWorkingFolder) {
  Banco b;
  b.estado.marcar_roto(Estado::Ranura::carpeta);
  const std::string ceros(32, '0');
  EXPECT_EQ(elegir(b.estado, b.dialogos).error(), "candado");
  EXPECT_EQ(ver(b.estado, ceros).error(), "candado");
  EXPECT_EQ(borrar(b.estado, ceros).error(), "candado");
  EXPECT_EQ(b.dialogos.llamadas, 0);
}

TEST(AdjuntoVer, AnswersStandardBase64OrTheReadError) {
  Banco b;
  const std::string id = b.elegir_archivo(b.archivo("a.png", "abcd")).valor()["id"];
  EXPECT_EQ(ver(b.estado, id).valor(), "YWJjZA==");
  EXPECT_EQ(ver(b.estado, std::string(32, 'a')).error(), "el adjunto no está en esta computadora");
  EXPECT_EQ(ver(b.estado, "../../cuenzo.db").error(), "identificador de adjunto inválido");
}

TEST(AdjuntoDescargar, WritesAPlainCopyWhereChosen) {
  Banco b;
  const std::string pdf = "%PDF-1.4 contenido de la factura";
  const std::string id = b.elegir_archivo(b.archivo("factura.pdf", pdf)).valor()["id"];
  const auto destino = b.t.ruta() / "copia.pdf";
  std::ofstream(destino) << "una copia anterior";
  b.dialogos.respuestas.push_back(destino);
  const auto r = descargar(b.estado, b.dialogos, id, "../../otra/factura.pdf");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.valor(), true);
  EXPECT_EQ(b.dialogos.propuesto, "factura.pdf");  // the last component only
  EXPECT_TRUE(b.dialogos.filtros.empty());
  EXPECT_EQ(leer(destino), pdf);
  // Nothing is left beside the copy.
  std::size_t en_carpeta = 0;
  for (const auto& e : std::filesystem::directory_iterator(b.t.ruta()))
    if (e.path().filename().string().rfind("copia.pdf", 0) == 0) ++en_carpeta;
  EXPECT_EQ(en_carpeta, 1u);
  // Cancelled: false.
  b.dialogos.respuestas.push_back(std::nullopt);
  EXPECT_EQ(descargar(b.estado, b.dialogos, id, "factura.pdf").valor(), false);
}

TEST(AdjuntoDescargar, DecryptsBeforeAnyDialogAndRefusesTargetsThatAreNotFiles) {
  Banco b;
  EXPECT_EQ(descargar(b.estado, b.dialogos, std::string(32, 'b'), "x.pdf").error(),
            "el adjunto no está en esta computadora");
  EXPECT_EQ(b.dialogos.llamadas, 0);
  const std::string id = b.elegir_archivo(b.archivo("f.pdf", "contenido")).valor()["id"];
  const auto carpeta = b.t.ruta() / "una-carpeta";
  std::filesystem::create_directories(carpeta);
  b.dialogos.respuestas.push_back(carpeta);
  const auto r = descargar(b.estado, b.dialogos, id, "f.pdf");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(std::filesystem::is_directory(carpeta));
  EXPECT_TRUE(std::filesystem::is_empty(carpeta));
}

TEST(AdjuntoBorrar, RemovesTheFileAndAcceptsAnAbsentOne) {
  Banco b;
  const std::string id = b.elegir_archivo(b.archivo("f.pdf", "x")).valor()["id"];
  ASSERT_EQ(b.guardados(), 1u);
  EXPECT_TRUE(borrar(b.estado, id).ok());
  EXPECT_EQ(b.guardados(), 0u);
  EXPECT_TRUE(borrar(b.estado, id).ok());
}

TEST(NombrePropuesto, IsNeverAPath) {
  EXPECT_EQ(nombre_propuesto("factura.pdf"), "factura.pdf");
  EXPECT_EQ(nombre_propuesto("../../x.pdf"), "x.pdf");
  EXPECT_EQ(nombre_propuesto("/etc/passwd"), "passwd");
  EXPECT_EQ(nombre_propuesto(".."), "");
  EXPECT_EQ(nombre_propuesto("a/"), "");
}

}  // namespace
}  // namespace cuenzo::adjuntos
