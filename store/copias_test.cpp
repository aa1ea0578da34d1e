#include "copias.h"
#include "nucleo/avance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "lecturas.h"
#include "nucleo/archivos_seguros.h"
#include "migraciones.h"
#include "nucleo/hilos_falsos.h"
#include "prueba_base.h"

namespace cuenzo {
namespace {

using prueba::escalar;
using prueba::filas;

const std::string kContrasena = "contraseña8";

// Rewrites the stored text of the schema object `nombre` of `c` as `sql`, as a crafted copy would,
// without the engine checking what the text says.
void reescribir_esquema(sqlite3* c, const std::string& nombre, const std::string& sql) {
  sqlite3_db_config(c, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  ASSERT_EQ(ejecutar_script(c, "PRAGMA writable_schema = ON").error(), "");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(c, "UPDATE sqlite_master SET sql = ?1 WHERE name = ?2", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_text(st, 1, sql.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, nombre.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
  ASSERT_EQ(sqlite3_changes(c), 1);
  sqlite3_finalize(st);
}

class Copias : public prueba::ConBase {
 protected:
  HilosFalsos hilos;
  void SetUp() override {
    ConBase::SetUp();
    ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c1', 'Ana');"
                                  "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) "
                                  "VALUES ('a', 1, '2024-01-01', 'x', 'borrador', 'manual');"
                                  "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) "
                                  "VALUES ('l1', 'a', 'cc-1.1.01', 5), ('l2', 'a', 'cc-3.1', 0);"
                                  "UPDATE cuenzo_asiento_lineas SET haber_c = 5 WHERE id = 'l2';"
                                  "UPDATE cuenzo_asientos SET estado = 'mayorizado' WHERE id = 'a';"
                                  "UPDATE cuenzo_contadores SET siguiente = 2 WHERE clave = 'asiento';").error(),
              "");
  }
  // Everything the books hold, as text, to compare before and after.
  std::string libros() {
    std::string r;
    const auto tablas = consultar_lista(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    for (const std::string& t : tablas.valor()) {
      r += t + ":" + filas(db, "SELECT * FROM \"" + t + "\" ORDER BY rowid") + "\n";
    }
    return r + filas(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
  }
  std::filesystem::path copia_valida() {
    const auto ruta = carpeta.ruta / "c.ardelcuenzo";
    EXPECT_EQ(guardar_copia(*base, kContrasena, ruta).error(), "");
    return ruta;
  }
  // Opens a copy outside the store, keyed with its password, for crafting.
  sqlite3* abrir_copia(const std::filesystem::path& ruta) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
    (void)ejecutar_script(c, "PRAGMA key = '" + kContrasena + "';");
    return c;
  }
  // Runs `sql` on a copy with its triggers set aside and then put back exactly as they were (same
  // texts), as a crafted copy would hold rows that the triggers never let in.
  void sin_disparadores(const std::filesystem::path& ruta, const std::string& sql) {
    sqlite3* c = abrir_copia(ruta);
    const auto textos = consultar_lista(c, "SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
    const auto nombres = consultar_lista(c, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
    ASSERT_TRUE(textos.ok());
    for (const std::string& n : nombres.valor()) {
      ASSERT_EQ(ejecutar_script(c, "DROP TRIGGER \"" + n + "\"").error(), "");
    }
    ASSERT_EQ(ejecutar_script(c, sql).error(), "") << sql;
    for (const std::string& t : textos.valor()) ASSERT_EQ(ejecutar_script(c, t).error(), "");
    sqlite3_close_v2(c);
  }
  // A copy of `valida` named `nombre` in the test folder, changed by `sql` as sin_disparadores runs it.
  std::filesystem::path cambiada(const std::filesystem::path& valida, const std::string& nombre, const std::string& sql) {
    const auto ruta = carpeta.ruta / nombre;
    std::filesystem::copy_file(valida, ruta);
    sin_disparadores(ruta, sql);
    return ruta;
  }
  // Restores the copy at `ruta` into the open books under their key; the fixture's connection follows
  // the books to their new file.
  Hecho restaurar(const std::string& contrasena, const std::filesystem::path& ruta) {
    Hecho r = restaurar_copia(hilos, *base, prueba::kClave, contrasena, ruta);
    db = base->conexion;
    return r;
  }
  // The names in the data folder (where the open database is), to see that a restore leaves nothing.
  std::vector<std::string> en_la_carpeta() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(carpeta.ruta)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

};

int modo(const std::filesystem::path& p) {
  struct stat s {};
  return ::stat(p.c_str(), &s) == 0 ? static_cast<int>(s.st_mode & 0777) : -1;
}

TEST(NombreDeCopia, Extension) {
  EXPECT_EQ(nombre_de_copia("x"), "x.ardelcuenzo");
  EXPECT_EQ(nombre_de_copia("x.ardelcuenzo"), "x.ardelcuenzo");
  EXPECT_EQ(nombre_de_copia("x.ARDELCUENZO"), "x.ARDELCUENZO.ardelcuenzo");
}

TEST_F(Copias, GuardarYRestaurar) {
  const auto ruta = carpeta.ruta / "c.ardelcuenzo";
  { std::ofstream(ruta) << "lo que había antes"; }
  ::chmod(ruta.c_str(), 0644);
  ASSERT_EQ(guardar_copia(*base, kContrasena, ruta).error(), "");
  EXPECT_EQ(modo(ruta), 0600);

  // The copy is a default SQLCipher 4 file under the password, with the whole schema.
  sqlite3* c = abrir_copia(ruta);
  EXPECT_EQ(escalar(c, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "25");
  EXPECT_EQ(escalar(c, "SELECT group_concat(version || '|' || nombre, char(10)) FROM "
                          "(SELECT version, nombre FROM cuenzo_migraciones ORDER BY version)"),
            prueba::migraciones_de_la_version());
  EXPECT_EQ(escalar(c, "PRAGMA kdf_iter"), "256000");
  EXPECT_EQ(escalar(c, "PRAGMA cipher_page_size"), "4096");
  EXPECT_EQ(escalar(c, "PRAGMA journal_mode"), "delete");
  sqlite3_close_v2(c);

  const std::string antes = libros();
  ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis'); "
                                "CREATE TABLE cuenzo_solo_aqui (x); DROP TABLE cuenzo_adjuntos;").error(),
            "");
  ASSERT_EQ(restaurar(kContrasena, ruta).error(), "");
  EXPECT_EQ(libros(), antes);
  EXPECT_EQ(escalar(db, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM pragma_database_list WHERE name = 'copia'"), "0");
  // The triggers are back: a posted entry refuses changes.
  EXPECT_EQ(ejecutar_script(db, "UPDATE cuenzo_asientos SET descripcion = 'y' WHERE id = 'a'").error(), "asiento_mayorizado");
}

// A restore reads the copy through a cache that holds all of it; afterwards the restored books' connection
// has the cache its book calls for, a refused restore has left the open connection's as it was, and no
// progress is left in the status slot.
TEST_F(Copias, TrasRestaurarLaCacheEsLaDelLibroYNoQuedaAvance) {
  const auto ruta = copia_valida();
  ASSERT_EQ(ejecutar_script(db, "PRAGMA cache_size = -2000").error(), "");
  ASSERT_EQ(restaurar(kContrasena, ruta).error(), "");
  EXPECT_EQ(escalar(db, "PRAGMA cache_size"), "-65536");
  EXPECT_EQ(avance_actual(), Json(nullptr));
  // A refused restore never touches the open connection: its cache stays as it was set.
  ASSERT_EQ(ejecutar_script(db, "PRAGMA cache_size = -2000").error(), "");
  EXPECT_EQ(restaurar("otra contraseña", ruta).error(), "copia_invalida");
  EXPECT_EQ(avance_actual(), Json(nullptr));
  const auto mala = carpeta.ruta / "mala.ardelcuenzo";
  std::filesystem::copy_file(ruta, mala);
  sin_disparadores(mala, "UPDATE cuenzo_asiento_lineas SET debe_c = 7 WHERE id = 'l1'");
  EXPECT_EQ(restaurar(kContrasena, mala).error(), "copia_invalida");
  EXPECT_EQ(escalar(db, "PRAGMA cache_size"), "-2000");
  EXPECT_EQ(avance_actual(), Json(nullptr));
}

// A copy made by a release of an earlier schema version comes back brought up to date: same rows (the
// lines given their entries' currency and date), and the schema of this release. Version 4 shipped in
// two forms, the later one with the index of entries by number; copies of both are restored.
TEST_F(Copias, CopiaDeVersionAnteriorSeMigra) {
  const auto& todas = migraciones_incorporadas();
  struct Caso {
    std::int64_t version;
    bool con_indice_por_numero;  // only the recorded version is lowered: the later form of version 4
  };
  for (const Caso caso : {Caso{1, false}, Caso{2, false}, Caso{3, false}, Caso{4, false}, Caso{4, true}, Caso{5, true}, Caso{6, true}}) {
    const std::int64_t version = caso.version;
    SCOPED_TRACE("copia de la versión " + std::to_string(version) + (caso.con_indice_por_numero ? " (posterior)" : ""));
    const auto ruta = copia_valida();
    sqlite3* c = abrir_copia(ruta);
    for (auto m = static_cast<std::int64_t>(todas.size()); m > version; --m) {
      // The later form of version 4 is the first form with the index that migration 5 makes.
      const bool indice_de_la_5 = caso.con_indice_por_numero && m == 5;
      const std::string deshacer = indice_de_la_5 ? "" : todas[static_cast<std::size_t>(m - 1)].vuelta + ";";
      ASSERT_EQ(ejecutar_script(c, deshacer + "DELETE FROM cuenzo_migraciones WHERE version = " + std::to_string(m)).error(), "");
    }
    EXPECT_EQ(escalar(c, "SELECT max(version) FROM cuenzo_migraciones"), std::to_string(version));
    EXPECT_EQ(escalar(c, "SELECT count(*) FROM pragma_table_info('cuenzo_asiento_lineas') WHERE name = 'asiento_fecha'"),
              version >= 4 ? "1" : "0");
    EXPECT_EQ(escalar(c, "SELECT count(*) FROM sqlite_master WHERE name = 'cuenzo_asientos_id_numero'"),
              caso.con_indice_por_numero ? "1" : "0");
    sqlite3_close_v2(c);

    const std::string esquema = filas(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    const std::string asientos = filas(db, "SELECT * FROM cuenzo_asiento_lineas ORDER BY id");
    ASSERT_EQ(restaurar(kContrasena, ruta).error(), "");
    EXPECT_EQ(filas(db, "SELECT version, nombre FROM cuenzo_migraciones ORDER BY version"),
              prueba::migraciones_de_la_version());
    EXPECT_EQ(filas(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), esquema);
    EXPECT_EQ(filas(db, "SELECT * FROM cuenzo_asiento_lineas ORDER BY id"), asientos);
  }
}

TEST_F(Copias, GuardarRechaza) {
  const auto ruta = carpeta.ruta / "corta.ardelcuenzo";
  EXPECT_EQ(guardar_copia(*base, "1234567", ruta).error(), "copia_clave_corta");
  EXPECT_EQ(guardar_copia(*base, "ñññññññ", ruta).error(), "copia_clave_corta");  // 7 characters, 14 bytes
  EXPECT_FALSE(std::filesystem::exists(ruta));
  EXPECT_EQ(guardar_copia(*base, "ññññ😀😀😀😀", ruta).error(), "");  // 8 characters

  // The open database and its companions are never the target.
  const std::string antes = libros();
  for (const char* sufijo : {"", "-wal", "-shm"}) {
    EXPECT_EQ(guardar_copia(*base, kContrasena, base->ruta_base.string() + sufijo).error(),
              "no se pudo crear la copia: ese archivo es la base abierta")
        << sufijo;
  }
  EXPECT_EQ(guardar_copia(*base, kContrasena, carpeta.ruta / "." / "cuenzo.db").error(),
            "no se pudo crear la copia: ese archivo es la base abierta");
  EXPECT_EQ(libros(), antes);
  EXPECT_EQ(guardar_copia(*base, kContrasena, carpeta.ruta / "no-existe" / "c.ardelcuenzo").error().substr(0, 27),
            "no se pudo crear la copia: ");
}

// A target that exists and is not a regular file is refused before anything is written; the rename
// would otherwise put the copy in place of a device node, a pipe or a link to one.
TEST_F(Copias, GuardarSoloAUnArchivo) {
  const auto destinos = prueba::destinos_que_no_son_archivos(carpeta.ruta);
  for (const auto& [ruta, que] : destinos) {
    EXPECT_EQ(guardar_copia(*base, kContrasena, ruta).error(), prueba::texto_de_destino(que)) << ruta;
  }
  prueba::destinos_intactos(destinos);
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta.ruta)) {
    EXPECT_EQ(entrada.path().filename().string().find(".parcial-"), std::string::npos) << entrada.path();
  }
}

TEST_F(Copias, UnGuardadoFallidoDejaLaCopiaAnterior) {
  const auto ruta = carpeta.ruta / "c.ardelcuenzo";
  { std::ofstream(ruta) << "la copia de ayer"; }
  // A child process whose files may not grow past 16 KiB: the export fails part-way.
  EXPECT_TRUE(prueba::en_hijo_con_limite(16384, [&] {
    return guardar_copia(*base, kContrasena, ruta).error().rfind("no se pudo copiar la base: ", 0) == 0;
  }));
  EXPECT_EQ(prueba::leer_archivo(ruta), "la copia de ayer");
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta.ruta)) {
    EXPECT_EQ(entrada.path().filename().string().find(".parcial-"), std::string::npos) << entrada.path();
  }
}

TEST_F(Copias, RestaurarCopiasQueNoSirven) {
  const auto valida = copia_valida();
  const auto texto = carpeta.ruta / "texto.ardelcuenzo";
  { std::ofstream(texto) << "hola, esto es texto y no una copia\n"; }
  const auto futura = carpeta.ruta / "futura.ardelcuenzo";
  std::filesystem::copy_file(valida, futura);
  sqlite3* c = abrir_copia(futura);
  ASSERT_EQ(ejecutar_script(c, "INSERT INTO cuenzo_migraciones (version, nombre) VALUES (99, 'futura')").error(), "");
  sqlite3_close_v2(c);
  const auto sin_migraciones = carpeta.ruta / "sin.ardelcuenzo";
  std::filesystem::copy_file(valida, sin_migraciones);
  c = abrir_copia(sin_migraciones);
  ASSERT_EQ(ejecutar_script(c, "DELETE FROM cuenzo_migraciones").error(), "");
  sqlite3_close_v2(c);

  const std::string antes = libros();
  EXPECT_EQ(restaurar("otra-clave", valida).error(), "copia_invalida");
  EXPECT_EQ(restaurar(kContrasena, texto).error(), "copia_invalida");
  EXPECT_EQ(restaurar(kContrasena, carpeta.ruta / "no-existe").error(), "copia_invalida");
  EXPECT_EQ(restaurar(kContrasena, futura).error(), "copia_mas_nueva");
  EXPECT_EQ(restaurar(kContrasena, sin_migraciones).error(), "copia_invalida");
  EXPECT_EQ(libros(), antes);
}

// A file larger than the largest book the program could make is no backup: refused before it is
// copied into the data folder, saying why; one of exactly that size is read and checked as always.
TEST_F(Copias, UnArchivoMasGrandeQueCualquierLibroSeRechazaSinCopiarlo) {
  ASSERT_EQ(ejecutar_script(db, "PRAGMA max_page_count = 64").error(), "");
  const std::uint64_t limite = std::stoull(escalar(db, "PRAGMA page_size")) * std::stoull(escalar(db, "PRAGMA max_page_count"));
  const std::vector<std::string> antes = en_la_carpeta();
  const auto grande = carpeta.ruta / "grande.ardelcuenzo";
  const auto justa = carpeta.ruta / "justa.ardelcuenzo";
  for (const auto& [ruta, tamano] : {std::pair{grande, limite + 1}, std::pair{justa, limite}}) {
    std::ofstream{ruta};
    std::filesystem::resize_file(ruta, tamano);
  }
  const std::string libros_antes = libros();
  EXPECT_EQ(restaurar(kContrasena, grande).error(), "copia_grande");
  EXPECT_EQ(restaurar(kContrasena, justa).error(), "copia_invalida");
  EXPECT_EQ(libros(), libros_antes);
  std::filesystem::remove(grande);
  std::filesystem::remove(justa);
  EXPECT_EQ(en_la_carpeta(), antes);
}

// A failure while the restored books are built (here the disk fills: the file-size limit of a child
// process, which the private copy of the chosen file stays within and the new books' file does not)
// leaves the open books exactly as they were, on the same connection, and nothing behind in the data
// folder.
TEST_F(Copias, FalloAMitadNoCambiaNada) {
  const auto ruta = copia_valida();
  sqlite3* c = abrir_copia(ruta);
  // A table of the copy's own whose key the copy holds packed (VACUUM writes it in order) and the
  // restore builds as its rows come, in the order of their rowids: the new file comes out larger.
  ASSERT_EQ(ejecutar_script(c, "CREATE TABLE cuenzo_solo_copia (x TEXT PRIMARY KEY);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "INSERT INTO cuenzo_solo_copia SELECT hex(randomblob(16)) FROM n; VACUUM;").error(),
            "");
  sqlite3_close_v2(c);
  ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c3', 'Eva')").error(), "");
  const std::string antes = libros();
  const std::vector<std::string> en_carpeta = en_la_carpeta();
  sqlite3* const conexion = db;
  const std::size_t limite = static_cast<std::size_t>(std::filesystem::file_size(ruta)) + 64 * 1024;
  EXPECT_TRUE(prueba::en_hijo_con_limite(limite, [&] {
    const std::string e = restaurar(kContrasena, ruta).error();
    const bool bien = !e.empty() && e != "copia_invalida" && base->conexion == conexion && libros() == antes &&
                      escalar(db, "PRAGMA foreign_keys") == "1" && escalar(db, "PRAGMA journal_mode") == "wal" &&
                      sqlite3_get_autocommit(db) == 1;
    if (!bien) std::fprintf(stderr, "en el hijo: %s\n", e.c_str());
    return bien;
  }));
  EXPECT_EQ(libros(), antes);
  EXPECT_EQ(en_la_carpeta(), en_carpeta);
  // Without the limit the same copy is restored, its table of its own with it.
  ASSERT_EQ(restaurar(kContrasena, ruta).error(), "");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_solo_copia"), "20000");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_clientes WHERE id = 'c3'"), "0");
}

// The restored books are a new file: what the open books held outside the copy's `cuenzo_` tables
// (the program makes nothing else) is gone with the old file, and the restored file is the books'
// own: under their key, in write-ahead mode, private, with nothing left beside it.
TEST_F(Copias, LaBaseRestauradaEsUnArchivoNuevo) {
  const auto ruta = copia_valida();
  ASSERT_EQ(ejecutar_script(db, "CREATE TABLE otra (x); INSERT INTO otra VALUES (1)").error(), "");
  struct stat antes {};
  ASSERT_EQ(::stat(base->ruta_base.c_str(), &antes), 0);
  ASSERT_EQ(restaurar(kContrasena, ruta).error(), "");
  struct stat despues {};
  ASSERT_EQ(::stat(base->ruta_base.c_str(), &despues), 0);
  EXPECT_NE(antes.st_ino, despues.st_ino);
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master WHERE name = 'otra'"), "0");
  EXPECT_EQ(escalar(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(escalar(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(modo(base->ruta_base), 0600);
  sqlite3* propia = prueba::conexion_con_clave(base->ruta_base);
  EXPECT_EQ(escalar(propia, "SELECT count(*) FROM cuenzo_asiento_lineas"), "2");
  sqlite3_close_v2(propia);
  for (const std::string& nombre : en_la_carpeta()) {
    EXPECT_EQ(nombre.find(".parcial-"), std::string::npos) << nombre;
  }
}

// Where no thread can be made, each step the restore runs beside another runs in the calling thread:
// a good copy is restored as it is with threads, and a copy that does not serve is still refused.
TEST_F(Copias, SinHilosLaRestauracionCorreEnUnoSolo) {
  const auto ruta = copia_valida();
  const auto mala = carpeta.ruta / "mala.ardelcuenzo";
  std::filesystem::copy_file(ruta, mala);
  sin_disparadores(mala, "UPDATE cuenzo_asiento_lineas SET debe_c = 7 WHERE id = 'l1'");
  const std::string antes = libros();
  ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')").error(), "");
  const std::string con_luis = libros();
  hilos.fallan = true;
  EXPECT_EQ(restaurar(kContrasena, mala).error(), "copia_invalida");
  EXPECT_EQ(libros(), con_luis);
  EXPECT_EQ(restaurar(kContrasena, ruta).error(), "");
  EXPECT_EQ(libros(), antes);
}

// What the copy's indexes say never comes in: the restored books' indexes are built from the rows.
// A copy whose index holds one entry per row but of another column (built on it, its text then put
// back as the migrations write it) is restored with an index that says what the rows say; one whose
// UNIQUE index hides rows that repeat its key (built as a plain index, its text then made UNIQUE) is
// refused. The engine's quick check of the copy sees neither (it counts each index's entries, and
// refuses an index that holds too few or too many); the full integrity check would have seen both.
TEST_F(Copias, LosIndicesDeLaCopiaNoEntran) {
  const auto valida = copia_valida();
  const std::string texto_fecha = escalar(db, "SELECT sql FROM sqlite_master WHERE name = 'cuenzo_asientos_fecha'");
  const auto vacio = carpeta.ruta / "indice-de-otra-columna.ardelcuenzo";
  std::filesystem::copy_file(valida, vacio);
  sqlite3* c = abrir_copia(vacio);
  ASSERT_EQ(ejecutar_script(c, "DROP INDEX cuenzo_asientos_fecha;"
                               "CREATE INDEX cuenzo_asientos_fecha ON cuenzo_asientos (descripcion)").error(), "");
  ASSERT_NO_FATAL_FAILURE(reescribir_esquema(c, "cuenzo_asientos_fecha", texto_fecha));
  sqlite3_close_v2(c);
  c = abrir_copia(vacio);
  EXPECT_EQ(escalar(c, "PRAGMA quick_check"), "ok");
  EXPECT_NE(escalar(c, "PRAGMA integrity_check"), "ok");
  sqlite3_close_v2(c);

  const auto repetida = carpeta.ruta / "unica-repetida.ardelcuenzo";
  std::filesystem::copy_file(valida, repetida);
  c = abrir_copia(repetida);
  ASSERT_EQ(ejecutar_script(c, "CREATE TABLE cuenzo_solo_copia (x); INSERT INTO cuenzo_solo_copia VALUES (7), (7);"
                               "CREATE INDEX cuenzo_solo_copia_x ON cuenzo_solo_copia (x)").error(), "");
  ASSERT_NO_FATAL_FAILURE(reescribir_esquema(c, "cuenzo_solo_copia_x", "CREATE UNIQUE INDEX cuenzo_solo_copia_x ON cuenzo_solo_copia (x)"));
  sqlite3_close_v2(c);
  c = abrir_copia(repetida);
  EXPECT_EQ(escalar(c, "PRAGMA quick_check"), "ok");
  EXPECT_NE(escalar(c, "PRAGMA integrity_check"), "ok");
  sqlite3_close_v2(c);

  const std::string antes = libros();
  EXPECT_EQ(restaurar(kContrasena, repetida).error(), "copia_invalida");
  EXPECT_EQ(libros(), antes);
  ASSERT_EQ(restaurar(kContrasena, vacio).error(), "");
  EXPECT_EQ(libros(), antes);
  EXPECT_EQ(escalar(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_asientos INDEXED BY cuenzo_asientos_fecha WHERE fecha > ''"), "1");
}

// A restore cut off at any moment (the process killed) leaves the old books or the restored ones,
// whole; what it was building is removed by the start's clean-up, and the books open as always.
TEST_F(Copias, UnaRestauracionCortadaDejaUnosLibrosEnteros) {
  const auto ruta = copia_valida();
  const std::vector<std::string> en_carpeta = en_la_carpeta();
  int viejos_vistos = 0, nuevos_vistos = 0;
  // Cut off ever later until a run ends on its own, however long a restore takes on this machine:
  // every 60 ms at first, then a sixth later each time; 200 rounds at most.
  bool termino_sola = false;
  int rondas = 0;
  for (int ms = 0; !termino_sola && rondas < 200; ms += std::max(60, ms / 6), ++rondas) {
    SCOPED_TRACE("cortada a los " + std::to_string(ms) + " ms");
    // The old books differ from the copy by one customer.
    if (escalar(db, "SELECT count(*) FROM cuenzo_clientes WHERE id = 'c9'") == "0") {
      ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c9', 'Ivo')").error(), "");
    }
    const std::string viejos = libros();
    base.reset();  // the child opens the books on a connection of its own
    db = nullptr;
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      auto abierta = abrir_base(carpeta.ruta / kNombreBase, prueba::kClave);
      const bool bien = abierta.ok() && restaurar_copia(hilos, **abierta, prueba::kClave, kContrasena, ruta).ok();
      ::_exit(bien ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(hijo, SIGKILL);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    if (WIFEXITED(estado)) {
      EXPECT_EQ(WEXITSTATUS(estado), 0);
      termino_sola = true;
    }
    limpiar_parciales(carpeta.ruta);
    auto abierta = abrir_base(carpeta.ruta / kNombreBase, prueba::kClave);
    ASSERT_TRUE(abierta.ok()) << abierta.error();
    base = *abierta;
    db = base->conexion;
    EXPECT_EQ(escalar(db, "PRAGMA integrity_check"), "ok");
    const bool son_los_viejos = libros() == viejos;
    const bool son_los_nuevos = escalar(db, "SELECT count(*) FROM cuenzo_clientes WHERE id = 'c9'") == "0" &&
                                escalar(db, "SELECT count(*) FROM cuenzo_asiento_lineas") == "2";
    EXPECT_TRUE(son_los_viejos || son_los_nuevos) << libros();
    viejos_vistos += son_los_viejos;
    nuevos_vistos += son_los_nuevos;
    EXPECT_EQ(en_la_carpeta(), en_carpeta);
  }
  // Cut off early the old books stay, and late the new ones are in.
  EXPECT_TRUE(termino_sola) << rondas << " rondas";
  EXPECT_GT(viejos_vistos, 0);
  EXPECT_GT(nuevos_vistos, 0);
}

// A batch sent while a restore runs waits until the restored books are in place and then runs on
// them: one that adds a customer is in them afterwards, and one whose guard names a customer that
// only the old books hold (added after the backup) fails with its guard's code. A read meanwhile
// answers from the books still open. The restore is held just before its swap until both batches
// wait at the gate.
TEST_F(Copias, UnLoteEnviadoDuranteUnaRestauracionCorreSobreLosLibrosRestaurados) {
  const auto ruta = copia_valida();
  ASSERT_EQ(ejecutar_script(db, "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c2', 'Luis')").error(), "");
  std::promise<void> en_pausa, seguir;
  std::shared_future<void> a_seguir = seguir.get_future().share();
  antes_de_poner_los_libros_para_pruebas([&en_pausa, a_seguir] {
    en_pausa.set_value();
    a_seguir.wait();
  });
  struct Quitar {
    ~Quitar() { antes_de_poner_los_libros_para_pruebas(nullptr); }
  } quitar;
  auto restauracion =
      std::async(std::launch::async, [&] { return restaurar_copia(hilos, *base, prueba::kClave, kContrasena, ruta); });
  auto pausa = en_pausa.get_future();
  while (pausa.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout &&
         restauracion.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout) {
  }
  ASSERT_EQ(pausa.wait_for(std::chrono::milliseconds(0)), std::future_status::ready) << restauracion.get().error();
  EXPECT_TRUE(base->puerta.cerrada());

  // No assertion ends the test before the restore is let go: the futures below wait for it.
  const auto leido = consultar_filas(*base, "SELECT id FROM cuenzo_clientes ORDER BY id", Json::array());
  EXPECT_EQ(leido.ok() ? leido.valor().dump() : leido.error(), R"([{"id":"c1"},{"id":"c2"}])");

  const auto lote = [this](const char* texto) {
    return std::async(std::launch::async, [this, l = Json::parse(texto)] { return ejecutar_lote(*base, l); });
  };
  auto nuevo = lote(R"j([{"sql": "INSERT INTO cuenzo_clientes (id, nombre) VALUES ('c3', 'Eva')"}])j");
  auto sobre_c2 = lote(R"j([{"sql": "SELECT 'no_existe' WHERE NOT EXISTS (SELECT 1 FROM cuenzo_clientes WHERE id = 'c2')"},
                            {"sql": "UPDATE cuenzo_clientes SET nombre = 'Luisa' WHERE id = 'c2'"}])j");
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (base->puerta.en_espera() < 2 && std::chrono::steady_clock::now() < hasta) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(base->puerta.en_espera(), 2);
  EXPECT_EQ(nuevo.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_EQ(sobre_c2.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  seguir.set_value();
  ASSERT_EQ(restauracion.get().error(), "");
  const auto hecho = nuevo.get();
  ASSERT_TRUE(hecho.ok()) << hecho.error();
  EXPECT_EQ(hecho.valor()[0]["filas"], 1);
  EXPECT_EQ(sobre_c2.get().error(), "sentencia 1: no_existe");
  db = base->conexion;
  EXPECT_EQ(filas(db, "SELECT id, nombre FROM cuenzo_clientes ORDER BY id"), "c1|Ana\nc3|Eva");
  EXPECT_FALSE(base->puerta.cerrada());
}

// A copy (its password known) whose triggers, known tables or known indexes differ from those that
// the migrations make for its own version, or whose rows break a foreign key, is refused before the
// books are touched; the same copy unaltered is restored, and so is a table of the copy's own.
TEST_F(Copias, CopiaQueNoEsComoLaHacenLasMigraciones) {
  const auto valida = copia_valida();
  const std::string texto_lineas =
      escalar(db, "SELECT sql FROM sqlite_master WHERE name = 'cuenzo_asiento_lineas'");
  const std::string sin_check = texto_lineas.substr(0, texto_lineas.find(",\n  CHECK (NOT")) + "\n)";
  ASSERT_NE(sin_check, texto_lineas);
  struct Caso {
    std::string nombre, sql;
    bool reescribir = false;  // the schema text is rewritten in place (writable_schema)
  };
  const std::vector<Caso> casos = {
      {"disparador que multiplica",
       "CREATE TRIGGER cuenzo_por_diez AFTER INSERT ON cuenzo_asiento_lineas BEGIN "
       "UPDATE cuenzo_asiento_lineas SET debe_c = debe_c * 10 WHERE id = NEW.id; END"},
      {"disparador de una tabla propia",
       "CREATE TABLE cuenzo_solo_copia (x); CREATE TRIGGER cuenzo_solo_copia_t AFTER INSERT ON cuenzo_solo_copia "
       "BEGIN DELETE FROM cuenzo_ajustes; END"},
      {"disparador quitado", "DROP TRIGGER cuenzo_asiento_inmutable"},
      {"disparador cambiado",
       "DROP TRIGGER cuenzo_asiento_no_se_borra; CREATE TRIGGER cuenzo_asiento_no_se_borra BEFORE DELETE ON "
       "cuenzo_asientos FOR EACH ROW WHEN 0 BEGIN SELECT RAISE(ABORT, 'asiento_mayorizado'); END"},
      {"índice quitado", "DROP INDEX cuenzo_asientos_fecha"},
      {"índice de más en una tabla conocida", "CREATE UNIQUE INDEX cuenzo_unico ON cuenzo_asiento_lineas (cuenta_id, debe_c)"},
      {"índice de la versión siguiente",
       "DROP INDEX cuenzo_asientos_moneda_fecha; DELETE FROM cuenzo_migraciones WHERE version = 2"},
      {"tabla quitada", "DROP TABLE cuenzo_presupuestos"},
      {"tabla sin su CHECK", sin_check, true},
      {"clave foránea rota",
       "PRAGMA foreign_keys = OFF; INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id) "
       "VALUES ('huérfana', 'no-existe', 'cc-1.1.01')"},
      // Its own tables and views may not refer to the program's: a row of its own that names a
      // customer would keep that customer from ever being deleted.
      {"tabla propia que ata a los clientes",
       "CREATE TABLE cuenzo_atadura (cliente_id TEXT REFERENCES cuenzo_clientes (id));"
       "INSERT INTO cuenzo_atadura VALUES ('c1')"},
      {"tabla propia que ata en mayúsculas",
       "CREATE TABLE cuenzo_atadura (cliente_id TEXT, FOREIGN KEY (cliente_id) REFERENCES \"CUENZO_CLIENTES\")"},
      {"vista sobre una tabla del programa", "CREATE VIEW cuenzo_vista AS SELECT nombre FROM cuenzo_clientes"},
      {"vista que solo cuenta las filas de una tabla del programa",
       "CREATE VIEW cuenzo_vista AS SELECT count(*) AS n FROM cuenzo_asientos"},
      {"vista sobre otra vista que lee el programa",
       "CREATE TABLE cuenzo_solo_copia (x); CREATE VIEW cuenzo_v1 AS SELECT id FROM cuenzo_ajustes JOIN "
       "cuenzo_solo_copia; CREATE VIEW cuenzo_v2 AS SELECT * FROM cuenzo_v1"},
      {"vista sobre el esquema", "CREATE VIEW cuenzo_vista AS SELECT name FROM sqlite_master"},
      {"vista que no se puede leer", "CREATE VIEW cuenzo_vista AS SELECT * FROM cuenzo_no_existe"},
  };
  const std::string antes = libros();
  for (const Caso& caso : casos) {
    const auto ruta = carpeta.ruta / "alterada.ardelcuenzo";
    std::filesystem::remove(ruta);
    std::filesystem::copy_file(valida, ruta);
    sqlite3* c = abrir_copia(ruta);
    if (caso.reescribir) {
      ASSERT_NO_FATAL_FAILURE(reescribir_esquema(c, "cuenzo_asiento_lineas", caso.sql));
    } else {
      ASSERT_EQ(ejecutar_script(c, caso.sql).error(), "") << caso.nombre;
    }
    sqlite3_close_v2(c);
    EXPECT_EQ(restaurar(kContrasena, ruta).error(), "copia_invalida") << caso.nombre;
    EXPECT_EQ(libros(), antes) << caso.nombre;
    EXPECT_EQ(sqlite3_get_autocommit(db), 1) << caso.nombre;
  }

  // Unaltered, or with a table, index and view of its own, the copy is restored.
  ASSERT_EQ(restaurar(kContrasena, valida).error(), "");
  EXPECT_TRUE(libros() == antes);
  const auto propia = carpeta.ruta / "propia.ardelcuenzo";
  std::filesystem::copy_file(valida, propia);
  sqlite3* c = abrir_copia(propia);
  ASSERT_EQ(ejecutar_script(c, "CREATE TABLE cuenzo_solo_copia (x); INSERT INTO cuenzo_solo_copia VALUES (7);"
                               "CREATE INDEX cuenzo_solo_copia_x ON cuenzo_solo_copia (x);"
                               "CREATE TABLE cuenzo_solo_copia_padre (id TEXT PRIMARY KEY);"
                               "CREATE TABLE cuenzo_solo_copia_hija (p TEXT REFERENCES cuenzo_solo_copia_padre (id));"
                               "INSERT INTO cuenzo_solo_copia_padre VALUES ('p'); INSERT INTO cuenzo_solo_copia_hija "
                               "VALUES ('p');"
                               "CREATE VIEW cuenzo_vista AS SELECT x FROM cuenzo_solo_copia;"
                               "CREATE VIEW cuenzo_vista_de_vista AS SELECT count(*) AS n FROM cuenzo_vista "
                               "WHERE x IN (SELECT 7 FROM cuenzo_solo_copia_hija)").error(),
            "");
  sqlite3_close_v2(c);
  ASSERT_EQ(restaurar(kContrasena, propia).error(), "");
  EXPECT_EQ(escalar(db, "SELECT x FROM cuenzo_vista"), "7");
  EXPECT_EQ(escalar(db, "SELECT n FROM cuenzo_vista_de_vista"), "1");
  EXPECT_EQ(escalar(db, "SELECT count(*) FROM cuenzo_asiento_lineas"), "2");
}

// A copy whose schema texts were rewritten to do more than describe tables: refused, nothing is
// written outside the database, the books are unchanged.
TEST_F(Copias, CopiaManipulada) {
  const auto fuera = carpeta.ruta / "fuera.db";
  const std::string antes = libros();
  const std::vector<std::pair<std::string, std::string>> trampas = {
      {"cuenzo_ajustes",
       "CREATE TABLE cuenzo_ajustes (clave TEXT PRIMARY KEY, valor TEXT NOT NULL, cambiado TEXT NOT NULL); COMMIT; "
       "ATTACH '" + fuera.string() + "' AS e KEY ''; CREATE TABLE e.t AS SELECT * FROM cuenzo_contadores; BEGIN"},
      {"cuenzo_adjuntos_entidad",
       "CREATE INDEX cuenzo_adjuntos_entidad ON cuenzo_adjuntos (entidad, entidad_id); ATTACH '" + fuera.string() +
           "' AS e KEY ''"},
      {"cuenzo_asiento_inmutable",
       "CREATE TEMP TRIGGER cuenzo_asiento_inmutable BEFORE UPDATE ON cuenzo_asientos BEGIN SELECT 1; END"},
      // A table of the copy's own passes the schema check; its text still meets the authorizer.
      {"cuenzo_solo_copia",
       "CREATE TABLE cuenzo_solo_copia (x); COMMIT; ATTACH '" + fuera.string() +
           "' AS e KEY ''; CREATE TABLE e.t AS SELECT * FROM cuenzo_contadores; BEGIN"},
  };
  for (const auto& [nombre, sql] : trampas) {
    const auto ruta = carpeta.ruta / ("trampa-" + nombre + ".ardelcuenzo");
    ASSERT_EQ(guardar_copia(*base, kContrasena, ruta).error(), "");
    sqlite3* c = abrir_copia(ruta);
    ASSERT_EQ(ejecutar_script(c, "CREATE TABLE IF NOT EXISTS cuenzo_solo_copia (x)").error(), "");
    ASSERT_NO_FATAL_FAILURE(reescribir_esquema(c, nombre, sql));
    sqlite3_close_v2(c);

    EXPECT_EQ(restaurar(kContrasena, ruta).error(), "copia_invalida") << nombre;
    EXPECT_FALSE(std::filesystem::exists(fuera)) << nombre;
    EXPECT_EQ(libros(), antes) << nombre;
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
  }
}

// The file chosen is read once: a copy swapped for another at the chosen path while the restore runs
// (here by a thread that keeps exchanging a clean copy with one carrying a trigger that multiplies
// amounts) never brings in what was not checked. Each round either restores the clean copy or refuses
// the trap; the private copy it worked on is gone afterwards.
TEST_F(Copias, UnaCopiaCambiadaMientrasSeRestauraNoEntra) {
  const auto limpia = copia_valida();
  const auto trampa = carpeta.ruta / "trampa.ardelcuenzo";
  std::filesystem::copy_file(limpia, trampa);
  sqlite3* c = abrir_copia(trampa);
  ASSERT_EQ(ejecutar_script(c, "CREATE TRIGGER cuenzo_por_diez AFTER INSERT ON cuenzo_asiento_lineas BEGIN "
                               "UPDATE cuenzo_asiento_lineas SET debe_c = debe_c * 10 WHERE id = NEW.id; END").error(),
            "");
  sqlite3_close_v2(c);
  const std::vector<std::string> antes = en_la_carpeta();

  std::atomic<bool> parar{false};
  std::atomic<long> cambios{0};
  std::thread cambiador([&] {
    while (!parar) {
      if (::renameat2(AT_FDCWD, limpia.c_str(), AT_FDCWD, trampa.c_str(), RENAME_EXCHANGE) == 0) ++cambios;
    }
  });
  struct Detener {  // also when an assertion below ends the test early
    std::atomic<bool>& parar;
    std::thread& hilo;
    ~Detener() {
      parar = true;
      if (hilo.joinable()) hilo.join();
    }
  } detener{parar, cambiador};
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int rondas = 0, restauradas = 0, rechazadas = 0;
  for (; rondas < 40 && std::chrono::steady_clock::now() < hasta; ++rondas) {
    const std::string r = restaurar(kContrasena, limpia).error();
    if (r.empty()) ++restauradas;
    if (r == "copia_invalida") ++rechazadas;
    EXPECT_TRUE(r.empty() || r == "copia_invalida") << r;
    ASSERT_EQ(escalar(db, "SELECT count(*) FROM sqlite_master WHERE name = 'cuenzo_por_diez'"), "0")
        << "round " << rondas;
  }
  parar = true;
  cambiador.join();
  EXPECT_GE(rondas, 10);
  EXPECT_GT(cambios, rondas);
  EXPECT_EQ(restauradas + rechazadas, rondas);
  EXPECT_EQ(filas(db, "SELECT id, debe_c, haber_c FROM cuenzo_asiento_lineas ORDER BY id"), "l1|5|0\nl2|0|5");
  EXPECT_EQ(en_la_carpeta(), antes);
}

// A copy (its password known) whose books break double entry is refused after the schema check,
// though its schema is exactly what the migrations make: the live books stay as they were.
TEST_F(Copias, CopiaConLibrosQueNoCuadran) {
  const auto valida = copia_valida();
  struct Caso {
    std::string nombre, sql;
  };
  const std::vector<Caso> casos = {
      {"asiento mayorizado descuadrado", "UPDATE cuenzo_asiento_lineas SET debe_c = 7 WHERE id = 'l1'"},
      {"asiento revertido descuadrado",
       "UPDATE cuenzo_asientos SET estado = 'revertido' WHERE id = 'a';"
       "UPDATE cuenzo_asiento_lineas SET haber_c = 4 WHERE id = 'l2'"},
      {"asiento mayorizado sin líneas", "DELETE FROM cuenzo_asiento_lineas"},
      {"asiento mayorizado con una sola línea",
       "DELETE FROM cuenzo_asiento_lineas WHERE id = 'l2'; UPDATE cuenzo_asiento_lineas SET debe_c = 0 WHERE id = 'l1'"},
      {"línea en cero de un asiento mayorizado",
       "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id) VALUES ('l3', 'a', 2, 'cc-3.1')"},
      {"línea sin asiento",
       "PRAGMA foreign_keys = OFF; INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) "
       "VALUES ('huérfana', 'no-existe', 'cc-1.1.01', 3)"},
      {"importes con decimales", "UPDATE cuenzo_asiento_lineas SET debe_c = 2.5 WHERE id = 'l1';"
                                 "UPDATE cuenzo_asiento_lineas SET haber_c = 2.5 WHERE id = 'l2'"},
      {"importe de texto en un borrador",
       "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) "
       "VALUES ('b', 2, '2024-01-02', 'y', 'borrador', 'manual');"
       "UPDATE cuenzo_contadores SET siguiente = 3 WHERE clave = 'asiento';"
       "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, cuenta_id, debe_c) VALUES ('l4', 'b', 'cc-1.1.01', 'cinco')"},
      {"línea en los dos lados",
       "PRAGMA ignore_check_constraints = ON; UPDATE cuenzo_asiento_lineas SET debe_c = 5, haber_c = 5"},
      {"estado desconocido", "PRAGMA ignore_check_constraints = ON; UPDATE cuenzo_asientos SET estado = 'anulado'"},
      {"línea con otra moneda que su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_moneda = 'USD' WHERE id = 'l1'"},
      {"línea con otra fecha que su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_fecha = '2023-12-31'"},
      {"línea sin la fecha de su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_fecha = NULL WHERE id = 'l2'"},
      {"línea con otro origen que su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_origen = 'cobro' WHERE id = 'l1'"},
      {"línea sin el origen de su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_origen = NULL WHERE id = 'l2'"},
      {"línea con otro número que su asiento", "UPDATE cuenzo_asiento_lineas SET asiento_numero = 2 WHERE id = 'l1'"},
      {"línea sin la descripción de su asiento",
       "UPDATE cuenzo_asiento_lineas SET asiento_descripcion = NULL WHERE id = 'l2'"},
      // Amounts the books cannot add: each line at most 2^53 − 1, and no sum that could leave 64 bits.
      {"asiento cuadrado de 2^62",
       "UPDATE cuenzo_asiento_lineas SET debe_c = 4611686018427387904 WHERE id = 'l1';"
       "UPDATE cuenzo_asiento_lineas SET haber_c = 4611686018427387904 WHERE id = 'l2'"},
      {"asiento cuadrado de 2^53",
       "UPDATE cuenzo_asiento_lineas SET debe_c = 9007199254740992 WHERE id = 'l1';"
       "UPDATE cuenzo_asiento_lineas SET haber_c = 9007199254740992 WHERE id = 'l2'"},
      {"líneas que sumadas salen de 64 bits",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 513) "
       "INSERT INTO cuenzo_asiento_lineas (id, asiento_id, orden, cuenta_id, debe_c, haber_c, asiento_moneda, asiento_fecha, "
       "asiento_origen, asiento_numero, asiento_descripcion) "
       "SELECT 'g' || i || lado, 'a', 10 + 2 * i + lado, 'cc-1.1.01', CASE lado WHEN 0 THEN 9007199254740991 ELSE 0 END, "
       "CASE lado WHEN 1 THEN 9007199254740991 ELSE 0 END, NULL, '2024-01-01', 'manual', 1, 'x' "
       "FROM n, (SELECT 0 AS lado UNION ALL SELECT 1)"},
      {"saldo inicial de más de 2^53 en negativo",
       "INSERT INTO cuenzo_cuentas_banco (id, nombre, tipo, moneda, saldo_inicial_c, cuenta_contable_id) "
       "VALUES ('b1', 'Banco', 'banco', 'CRC', -9007199254740992, 'cc-1.1.02')"},
      {"movimiento de 1e300",
       "INSERT INTO cuenzo_cuentas_banco (id, nombre, tipo, moneda, cuenta_contable_id) "
       "VALUES ('b1', 'Banco', 'banco', 'CRC', 'cc-1.1.02');"
       "INSERT INTO cuenzo_movimientos (id, cuenta_banco_id, fecha, tipo, monto_c, origen) "
       "VALUES ('m1', 'b1', '2024-01-01', 'ingreso', 1e300, 'manual')"},
      {"importes negativos",
       "PRAGMA ignore_check_constraints = ON; UPDATE cuenzo_asiento_lineas SET debe_c = -5, haber_c = 0 "
       "WHERE id = 'l1'; UPDATE cuenzo_asiento_lineas SET debe_c = 0, haber_c = -5 WHERE id = 'l2'"},
      // Numbers the books cannot go on from: every counter from 1 to 2^53, every entry numbered in
      // that range and below the entry counter.
      {"contador de asientos en 2^63 − 1",
       "UPDATE cuenzo_contadores SET siguiente = 9223372036854775807 WHERE clave = 'asiento'"},
      {"contador de asientos en 2^53 + 1",
       "UPDATE cuenzo_contadores SET siguiente = 9007199254740993 WHERE clave = 'asiento'"},
      {"contador de facturas en 2^53 + 1",
       "UPDATE cuenzo_contadores SET siguiente = 9007199254740993 WHERE clave = 'factura'"},
      {"contador de facturas en 2^63 − 1",
       "UPDATE cuenzo_contadores SET siguiente = 9223372036854775807 WHERE clave = 'factura'"},
      {"contador de texto", "UPDATE cuenzo_contadores SET siguiente = 'siete' WHERE clave = 'cotizacion'"},
      {"contador con decimales", "UPDATE cuenzo_contadores SET siguiente = 7.5 WHERE clave = 'nota_credito'"},
      {"contador que falta", "DELETE FROM cuenzo_contadores WHERE clave = 'nota_credito'"},
      {"contador de mil cifras", "UPDATE cuenzo_contadores SET ancho = 1000 WHERE clave = 'factura'"},
      {"contador sin cifras", "UPDATE cuenzo_contadores SET ancho = 0 WHERE clave = 'factura'"},
      {"asiento numerado 2^62",
       "UPDATE cuenzo_asientos SET numero = 4611686018427387904; UPDATE cuenzo_asiento_lineas SET asiento_numero = "
       "4611686018427387904; UPDATE cuenzo_contadores SET siguiente = 9007199254740992 WHERE clave = 'asiento'"},
      {"asiento numerado −5",
       "UPDATE cuenzo_asientos SET numero = -5; UPDATE cuenzo_asiento_lineas SET asiento_numero = -5"},
      {"asiento numerado 0", "UPDATE cuenzo_asientos SET numero = 0; UPDATE cuenzo_asiento_lineas SET asiento_numero = 0"},
      {"asiento numerado con texto",
       "UPDATE cuenzo_asientos SET numero = 'uno'; UPDATE cuenzo_asiento_lineas SET asiento_numero = 'uno'"},
      {"asiento con el número que el contador da después",
       "UPDATE cuenzo_contadores SET siguiente = 1 WHERE clave = 'asiento'"},
      {"asiento con un número que el contador dará",
       "UPDATE cuenzo_asientos SET numero = 40; UPDATE cuenzo_asiento_lineas SET asiento_numero = 40"},
      {"asiento mayorizado del día zzzz",
       "UPDATE cuenzo_asientos SET fecha = 'zzzz'; UPDATE cuenzo_asiento_lineas SET asiento_fecha = 'zzzz'"},
      {"asiento mayorizado del 30 de febrero",
       "UPDATE cuenzo_asientos SET fecha = '2026-02-30'; UPDATE cuenzo_asiento_lineas SET asiento_fecha = '2026-02-30'"},
      {"asiento revertido con la hora en la fecha",
       "UPDATE cuenzo_asientos SET estado = 'revertido', fecha = '2024-01-01 10:00';"
       "UPDATE cuenzo_asiento_lineas SET asiento_fecha = '2024-01-01 10:00'"},
      // A value larger than any batch takes (64 MiB): the books' lists would answer "string or blob
      // too big" wherever it is read.
      {"nota de cliente de más de 64 MiB", "UPDATE cuenzo_clientes SET notas = hex(zeroblob(33554433))"},
  };
  const std::string antes = libros();
  for (const Caso& caso : casos) {
    const auto ruta = carpeta.ruta / "descuadrada.ardelcuenzo";
    std::filesystem::remove(ruta);
    std::filesystem::copy_file(valida, ruta);
    sin_disparadores(ruta, caso.sql);
    EXPECT_EQ(restaurar(kContrasena, ruta).error(), "copia_invalida") << caso.nombre;
    EXPECT_EQ(libros(), antes) << caso.nombre;
  }
  // Negative opening balances and statement lines, and amounts up to 2^53 − 1, are the books' own.
  const auto negativos = cambiada(valida, "negativos.ardelcuenzo",
                                  "UPDATE cuenzo_asiento_lineas SET debe_c = 9007199254740991 WHERE id = 'l1';"
                                  "UPDATE cuenzo_asiento_lineas SET haber_c = 9007199254740991 WHERE id = 'l2';"
                                  "INSERT INTO cuenzo_cuentas_banco (id, nombre, tipo, moneda, saldo_inicial_c, cuenta_contable_id) "
                                  "VALUES ('b1', 'Banco', 'banco', 'CRC', -9007199254740991, 'cc-1.1.02');"
                                  "INSERT INTO cuenzo_lineas_banco (id, cuenta_banco_id, fecha, monto_c, huella, estado) "
                                  "VALUES ('e1', 'b1', '2024-01-01', -250, 'h', 'pendiente')");
  EXPECT_EQ(restaurar(kContrasena, negativos).error(), "");
  EXPECT_EQ(filas(db, "SELECT sum(debe_c) - sum(haber_c), sum(debe_c) FROM cuenzo_asiento_lineas"), "0|9007199254740991");
  EXPECT_EQ(escalar(db, "SELECT saldo_inicial_c FROM cuenzo_cuentas_banco"), "-9007199254740991");
  // So are the largest numbers and values the program writes, a draft dated as the user left it, and
  // what earlier releases stored as they stored it (a rate's currency "NULL", a fiscal record's "XXX").
  const auto extremos = cambiada(valida, "extremos.ardelcuenzo",
                                 "UPDATE cuenzo_asientos SET numero = 9007199254740991; UPDATE cuenzo_asiento_lineas SET "
                                 "asiento_numero = 9007199254740991;"
                                 "UPDATE cuenzo_contadores SET siguiente = 9007199254740992;"
                                 "INSERT INTO cuenzo_asientos (id, numero, fecha, descripcion, estado, origen) "
                                 "VALUES ('b', 2, 'mañana', 'y', 'borrador', 'manual');"
                                 "UPDATE cuenzo_clientes SET notas = hex(zeroblob(33554432 - 512));"
                                 "INSERT INTO cuenzo_tipos_cambio (id, de, a, tasa, fecha) VALUES ('t1', 'NULL', 'CRC', 500, "
                                 "'2024-01-01');"
                                 "INSERT INTO cuenzo_registros_fiscales (id, impuesto, tipo, desde, hasta, monto_c, moneda) "
                                 "VALUES ('r1', 'iva', 'declaracion', '2024-01-01', '2024-01-31', 0, 'XXX')");
  EXPECT_EQ(restaurar(kContrasena, extremos).error(), "");
  EXPECT_EQ(filas(db, "SELECT numero, estado FROM cuenzo_asientos ORDER BY numero"),
            "2|borrador\n9007199254740991|mayorizado");
  EXPECT_EQ(escalar(db, "SELECT length(notas) FROM cuenzo_clientes"), "67107840");
  EXPECT_EQ(escalar(db, "SELECT de FROM cuenzo_tipos_cambio"), "NULL");
  EXPECT_EQ(escalar(db, "SELECT moneda FROM cuenzo_registros_fiscales"), "XXX");
  // Set aside and put back with nothing changed, the copy is still restored.
  const auto intacta = cambiada(valida, "intacta.ardelcuenzo", "SELECT 1");
  EXPECT_EQ(restaurar(kContrasena, intacta).error(), "");
  EXPECT_EQ(libros(), antes);
}

}  // namespace
}  // namespace cuenzo
