#include "ia/preguntas.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ia/encierro.h"
#include "ia/encierro_falso.h"
#include "ia/estados.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"
#include "nucleo/bitacora.h"
#include "util_ia.h"

namespace cuenzo::ia {
namespace {
using namespace prueba;

// Records its arguments, folder and input into `registro`, then runs `cuerpo`.
std::string registrador(const fs::path& registro, const std::string& cuerpo) {
  return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + registro.string() + ".args\n" + "pwd > " +
         registro.string() + ".cwd\ncat > " + registro.string() + ".in\n" + cuerpo;
}

class Pregunta : public EntornoIa {
 protected:
  void SetUp() override {
    EntornoIa::SetUp();
    if (IsSkipped()) return;
    encierro_ = std::make_shared<EncierroFalso>();
  }
  Json preguntar(const std::string& programa, const std::string& texto, unsigned limite = kLimitePregunta) {
    const auto r = preguntar_programa(arranques_.arrancadores, *encierro_, programa, texto, limite);
    EXPECT_EQ(r.error(), "");
    return r ? r.valor() : Json();
  }
  std::shared_ptr<EncierroFalso> encierro_;
  fs::path registro_ = carpeta_.ruta() / "registro";
};

TEST_F(Pregunta, ClaudeRecibeLaLineaYLaPregunta) {
  programa(home_ / "bin/claude", registrador(registro_, "printf '\\n  hola \\n'; echo aviso >&2"));
  EXPECT_EQ(preguntar("claude", "¿cuánto debo?"), (Json{{"estado", "disponible"}, {"texto", "hola"}}));
  std::vector<std::string> argumentos;
  std::istringstream lineas(leer(registro_.string() + ".args"));
  for (std::string linea; std::getline(lineas, linea);) argumentos.push_back(linea);
  EXPECT_EQ(argumentos, argumentos_pregunta_claude());
  EXPECT_EQ(leer(registro_.string() + ".in"), "¿cuánto debo?");
  const std::string cwd = leer(registro_.string() + ".cwd");
  EXPECT_EQ(cwd.rfind((tmp_ / ("ardel-cuenzo-ia-" + std::to_string(::getpid()) + "-")).string(), 0), 0u) << cwd;
  EXPECT_TRUE(carpetas_trabajo().empty());
  EXPECT_TRUE(encierro_->llamadas().empty());  // only codex questions are confined
}

TEST_F(Pregunta, LargoEnBytes) {
  programa(home_ / "bin/claude", "wc -c");
  EXPECT_EQ(recortar(preguntar("claude", std::string(kLargoPregunta, 'a'))["texto"].get<std::string>()), "200000");
  for (const std::string& largo : {std::string(kLargoPregunta + 1, 'a'), [] {
         std::string t;
         for (int i = 0; i < 100001; ++i) t += "ñ";
         return t;
       }()})
    EXPECT_EQ(preguntar_programa(arranques_.arrancadores, *encierro_, "claude", largo).error(),
              "La pregunta es demasiado larga");
  EXPECT_EQ(preguntar_programa(arranques_.arrancadores, *encierro_, "Claude", "x").error(),
            "Ese proveedor no está disponible");
  fs::remove(home_ / "bin/claude");
  EXPECT_EQ(preguntar("claude", "x"), (Json{{"estado", "ausente"}, {"texto", ""}}));
}

TEST_F(Pregunta, CodexContestaEnSuArchivo) {
  struct Caso {
    std::string cuerpo;
    Json esperado;
  };
  const std::vector<Caso> casos = {
      {"printf '  la respuesta\\n' > \"${11}\"; echo 'ruido'", {{"estado", "disponible"}, {"texto", "la respuesta"}}},
      {"echo 'sin archivo'", {{"estado", "inservible"}, {"texto", ""}}},
      {"printf 'cuánto \\n' > \"${11}\"", {{"estado", "disponible"}, {"texto", "cuánto"}}},
      // An answer file that is not UTF-8 cannot be read as text: no answer, not a repaired one.
      {"printf 'mal \\377 formado' > \"${11}\"", {{"estado", "inservible"}, {"texto", ""}}},
      {"echo 'Usage limit reached' >&2; exit 1", {{"estado", "sin_plan"}, {"texto", ""}}},
  };
  for (const auto& caso : casos) {
    programa(home_ / ".codex/bin/codex", registrador(registro_, caso.cuerpo));
    EXPECT_EQ(preguntar("codex", "hola"), caso.esperado) << caso.cuerpo;
  }
  const auto llamadas = encierro_->llamadas();
  ASSERT_EQ(llamadas.size(), 5u);
  EXPECT_EQ(llamadas[0].programa, home_ / ".codex/bin/codex");
  EXPECT_EQ(llamadas[0].argumentos, argumentos_pregunta_codex(llamadas[0].carpeta_trabajo));
  EXPECT_EQ(llamadas[0].carpeta_personal, home_);
  EXPECT_EQ(leer(registro_.string() + ".cwd"), llamadas[4].carpeta_trabajo.string() + "\n");
}

TEST_F(Pregunta, RespuestaLargaCortadaEnUnCaracterEntero) {
  // Three-byte characters past the cap: the cut lands inside one, which is dropped, not repaired.
  programa(home_ / ".codex/bin/codex", "cat > /dev/null; yes '€' | tr -d '\\n' | head -c 6000000 > \"${11}\"");
  const Json r = preguntar("codex", "x");
  ASSERT_EQ(r["estado"], "disponible");
  const std::string texto = r["texto"].get<std::string>();
  EXPECT_EQ(texto.size() % 3, 0u);
  EXPECT_GT(texto.size(), kTopeSalida - 3);
  EXPECT_TRUE(es_utf8_valido(texto));
  EXPECT_EQ(texto.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(Pregunta, CancelarYTiempoAgotado) {
  programa(home_ / "bin/claude", "sleep 1000");
  std::thread cancelador([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancelar_pregunta();
  });
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(preguntar("claude", "x"), (Json{{"estado", "cancelado"}, {"texto", ""}}));
  cancelador.join();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(), 1.0);

  EXPECT_EQ(preguntar("claude", "x", 400), (Json{{"estado", "sin_respuesta"}, {"texto", ""}}));
  cancelar_pregunta();  // nothing runs: no effect, no failure
  EXPECT_TRUE(carpetas_trabajo().empty());
}

TEST(Bubblewrap, LineaDeArgumentos) {
  const Celda celda{"/home/ana/.local/bin/codex", {"exec", "-"}, "/tmp/ardel-cuenzo-ia-1-0", "/home/ana",
                    {"/home/ana/.local/share/ardel"}, "/home/ana/.local/bin:/usr/bin"};
  Vista vista;
  vista.sistema = {"/usr"};
  vista.enlaces = {{"/bin", "usr/bin"}, {"/lib64", "usr/lib64"}};
  vista.programas = {"/home/ana/.local/bin/codex", "/home/ana/.local/lib/codex/codex.js", "/usr/bin/node"};
  vista.codex = {"/datos/ana-codex", {"bin", "config.toml"}, {{"perfil.toml", "perfiles/uno.toml"}}, true};
  vista.claves_proc = {"/proc/keys", "/proc/key-users"};
  const auto linea = argumentos_bubblewrap("/usr/bin/bwrap", celda, vista, escalones_poderes().front());
  std::vector<std::string> esperado = {
      "/usr/bin/bwrap", "--die-with-parent", "--unshare-pid", "--new-session",
      "--unshare-user", "--disable-userns", "--cap-drop", "ALL", "--seccomp", "3", "--info-fd", "4",
      "--ro-bind", "/usr", "/usr",
      "--symlink", "usr/bin", "/bin", "--symlink", "usr/lib64", "/lib64"};
  for (const auto& archivo : configuracion_sistema())
    esperado.insert(esperado.end(), {"--ro-bind-try", archivo.string(), archivo.string()});
  esperado.insert(esperado.end(), {
      "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp",
      "--ro-bind", "/dev/null", "/proc/keys", "--ro-bind", "/dev/null", "/proc/key-users",
      "--ro-bind", "/home/ana/.local/bin", "/home/ana/.local/bin",
      "--ro-bind", "/home/ana/.local/lib/codex", "/home/ana/.local/lib/codex",
      "--ro-bind-try", "/home/ana/.npm-global", "/home/ana/.npm-global",
      // ~/.codex: the question's own folder, the real one's names read-only, the sign-in writable.
      "--tmpfs", "/home/ana/.codex",
      "--ro-bind", "/datos/ana-codex/bin", "/home/ana/.codex/bin",
      "--ro-bind", "/datos/ana-codex/config.toml", "/home/ana/.codex/config.toml",
      "--symlink", "perfiles/uno.toml", "/home/ana/.codex/perfil.toml",
      "--bind", "/datos/ana-codex/auth.json", "/home/ana/.codex/auth.json",
      "--bind", "/tmp/ardel-cuenzo-ia-1-0", "/tmp/ardel-cuenzo-ia-1-0",
      "--remount-ro", "/", "--chdir", "/tmp/ardel-cuenzo-ia-1-0", "--", "/home/ana/.local/bin/codex", "exec", "-"});
  EXPECT_EQ(linea, esperado);

  // A program right in the home folder, the root or the temporary folder opens only itself; a data
  // folder inside an opened folder is hidden; nothing is opened with root's power kept.
  const Celda suelta{"/home/ana/codex", {}, "/tmp/w", "/home/ana", {"/opt/x/datos"}, ""};
  Vista otra;
  otra.programas = {"/home/ana/codex", "/interprete", "/tmp/nodo", "/opt/x/bin/codex"};
  const auto en_casa = argumentos_bubblewrap("/usr/bin/bwrap", suelta, otra, {});
  const auto abre = [&](const std::string& ruta) {
    for (std::size_t i = 0; i + 2 < en_casa.size(); ++i)
      if (en_casa[i] == "--ro-bind" && en_casa[i + 1] == ruta && en_casa[i + 2] == ruta) return true;
    return false;
  };
  EXPECT_TRUE(abre("/home/ana/codex"));
  EXPECT_TRUE(abre("/interprete"));
  EXPECT_TRUE(abre("/tmp/nodo"));
  EXPECT_TRUE(abre("/opt/x/bin"));
  for (const std::string ancha : {"/home/ana", "/", "/tmp", "/opt/x"}) EXPECT_FALSE(abre(ancha)) << ancha;
  EXPECT_EQ(std::count(en_casa.begin(), en_casa.end(), "--cap-drop"), 0);
  EXPECT_EQ(std::count(en_casa.begin(), en_casa.end(), "/opt/x/datos"), 0);  // not inside anything opened
  // A program whose folder holds the data folder opens only itself; a data folder inside ~/.codex is
  // hidden there.
  const Celda con_datos{"/opt/x/bin/codex", {}, "/tmp/w", "/home/ana", {"/opt/x/bin/datos", "/home/ana/.codex/d"}, ""};
  Vista con_programa;
  con_programa.programas = {"/opt/x/bin/codex"};
  const auto oculta = argumentos_bubblewrap("/usr/bin/bwrap", con_datos, con_programa, {});
  EXPECT_EQ(std::count(oculta.begin(), oculta.end(), "/opt/x/bin"), 0);
  EXPECT_EQ(std::count(oculta.begin(), oculta.end(), "/opt/x/bin/datos"), 0);
  const std::vector<std::string> cola = {"--tmpfs", "/home/ana/.codex/d", "--remount-ro", "/home/ana/.codex/d",
                                         "--remount-ro", "/"};
  EXPECT_TRUE(std::search(oculta.begin(), oculta.end(), cola.begin(), cola.end()) != oculta.end());
}

TEST(Bubblewrap, LaConfiguracionNoTraeSecretos) {
  for (const auto& archivo : configuracion_sistema()) {
    const std::string ruta = archivo.string();
    EXPECT_EQ(ruta.rfind("/etc/", 0), 0u) << ruta;
    for (const std::string secreto : {"shadow", "ssh", "sudo", "private", "gshadow"})
      EXPECT_EQ(ruta.find(secreto), std::string::npos) << ruta;
  }
}

TEST(Bubblewrap, InterpreteDeUnGuion) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  const fs::path bin = carpeta.ruta() / "bin";
  programa(bin / "nodo", "true");
  fs::create_directories(carpeta.ruta() / "vacia");
  escribir(carpeta.ruta() / "vacia/nodo", "no ejecutable");
  const std::string path = (carpeta.ruta() / "vacia").string() + "::" + bin.string();
  struct Caso {
    std::string linea;
    std::optional<fs::path> interprete;
  };
  const std::vector<Caso> casos = {
      {"#!/bin/sh", fs::path("/bin/sh")},
      {"#! /opt/node/bin/node --flag", fs::path("/opt/node/bin/node")},
      {"#!/usr/bin/env nodo", bin / "nodo"},                  // found along the PATH, past a non-program
      {"#!/usr/bin/env -S NODE_OPTIONS=x nodo --y", bin / "nodo"},
      {"#!/usr/bin/env /opt/otro", fs::path("/opt/otro")},
      {"#!/usr/bin/env falta", std::nullopt},
      {"#!relativo", std::nullopt},
      {"\x7f" "ELF", std::nullopt},
      {"", std::nullopt},
  };
  for (const Caso& c : casos) EXPECT_EQ(interprete_de(c.linea, path), c.interprete) << c.linea;
}

TEST(Bubblewrap, LaVistaDeCodexMuestraTodoFijoMenosLoQueCodexEscribe) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  const fs::path codex = fs::canonical(carpeta.ruta()) / ".codex";
  for (const char* carpeta_codex : {"bin", "runtime", "versions/1", "rules", "policy", "prompts", "skills/.system",
                                    "log", "sessions/2026", ".tmp", "tmp", "shell_snapshots"})
    fs::create_directories(codex / carpeta_codex);
  for (const char* archivo : {"config.toml", ".env", "AGENTS.md", "version.json", "installation_id", "state_5.sqlite",
                              "state_5.sqlite-wal", "logs_2.sqlite-shm", "viejo.sqlite-journal", ".sqlite"})
    escribir(codex / archivo, "x");
  escribir(codex / "auth.json", "{}", fs::perms(0600));
  fs::create_symlink("perfiles/uno.toml", codex / "perfil.toml");
  ASSERT_EQ(::mkfifo((codex / "tubo").c_str(), 0600), 0);

  VistaCodex vista = vista_codex(codex);
  EXPECT_EQ(vista.real, codex);
  const std::vector<std::string> fijas = {".env",    ".sqlite", "AGENTS.md", "bin",    "config.toml", "policy",
                                          "prompts", "rules",   "runtime",   "skills", "version.json", "versions"};
  EXPECT_EQ(vista.fijas, fijas);
  EXPECT_EQ(vista.enlaces, (std::vector<std::pair<std::string, std::string>>{{"perfil.toml", "perfiles/uno.toml"}}));
  EXPECT_TRUE(vista.credenciales);

  // The sign-in with a second name, or a link, is not the file codex refreshes.
  fs::create_hard_link(codex / "auth.json", codex / "bin" / "otra");
  EXPECT_FALSE(vista_codex(codex).credenciales);
  fs::remove(codex / "bin" / "otra");
  EXPECT_TRUE(vista_codex(codex).credenciales);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((codex / "auth.json").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(vista_codex(codex).credenciales);
  }
  fs::remove(codex / "auth.json");
  fs::create_symlink("../otro/auth.json", codex / "auth.json");
  vista = vista_codex(codex);
  EXPECT_FALSE(vista.credenciales);
  EXPECT_EQ(vista.enlaces.front(), (std::pair<std::string, std::string>{"auth.json", "../otro/auth.json"}));
}

TEST(Bubblewrap, NadaQueUnaPreguntaEscribeCorreFueraDelEncierro) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  const fs::path casa = fs::canonical(carpeta.ruta());
  const fs::path credenciales = casa / ".codex/auth.json";
  programa(credenciales, "echo x");
  programa(casa / ".codex/bin/directo", "true");
  fs::remove(casa / ".codex/bin/directo");
  fs::create_symlink("../auth.json", casa / ".codex/bin/directo");
  escribir(casa / ".codex/bin/guion", "#!" + credenciales.string() + "\n", fs::perms(0755));
  escribir(casa / ".codex/bin/por-env", "#!/usr/bin/env auth.json\n", fs::perms(0755));
  escribir(casa / ".codex/bin/cadena", "#!" + (casa / ".codex/bin/guion").string() + "\n", fs::perms(0755));
  escribir(casa / ".codex/bin/bien", "#!/bin/sh\n", fs::perms(0755));
  const std::string path = (casa / ".codex").string() + ":/usr/bin";
  for (const char* nombre : {"directo", "guion", "por-env", "cadena"})
    EXPECT_EQ(escrito_en_preguntas(casa / ".codex/bin" / nombre, casa, path), std::optional<fs::path>(credenciales))
        << nombre;
  EXPECT_EQ(escrito_en_preguntas(casa / ".codex/bin/bien", casa, path), std::nullopt);
  EXPECT_EQ(escrito_en_preguntas("/bin/sh", casa, path), std::nullopt);
  // Past four interpreters the kernel starts nothing: the chain is not followed further.
  fs::path anterior = casa / ".codex/bin/guion";
  for (int i = 0; i < 5; ++i) {
    const fs::path siguiente = casa / ("eslabon-" + std::to_string(i));
    escribir(siguiente, "#!" + anterior.string() + "\n", fs::perms(0755));
    anterior = siguiente;
  }
  EXPECT_EQ(escrito_en_preguntas(anterior, casa, path), std::nullopt);
}

TEST(Bubblewrap, SinLaHerramientaCorreSinEncierroYLoAnotaUnaVez) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  olvidar_carpeta_bitacora_para_pruebas();
  ASSERT_TRUE(fijar_carpeta_bitacora(carpeta.ruta()));
  ArranquesPrueba arranques;
  auto encierro = encierro_bubblewrap(arranques.arrancadores, carpeta.ruta() / "no-hay-bwrap");
  const Celda celda{"/bin/true", {}, carpeta.ruta(), carpeta.ruta(), {}, ""};
  EXPECT_EQ(encierro->envolver(celda), std::nullopt);
  EXPECT_EQ(encierro->envolver(celda), std::nullopt);
  const std::string bitacora = leer(*ruta_bitacora());
  olvidar_carpeta_bitacora_para_pruebas();
  const std::string linea = "[ia] las preguntas a codex corren sin encierro: bubblewrap no está instalado";
  ASSERT_NE(bitacora.find(linea), std::string::npos) << bitacora;
  EXPECT_EQ(bitacora.find(linea), bitacora.rfind(linea));
}

// A stand-in for bubblewrap that refuses every option in `rechaza` and starts nothing.
std::shared_ptr<Encierro> bwrap_que_rechaza(const Arrancadores& arrancadores, const fs::path& carpeta,
                                            const std::string& rechaza) {
  const fs::path bwrap = carpeta / "bwrap";
  programa(bwrap, "for a in \"$@\"; do case \"$a\" in " + rechaza + ") exit 1;; esac; done; exit 0");
  return encierro_bubblewrap(arrancadores, bwrap);
}

TEST(Bubblewrap, SinEspacioDeUsuariosQuitaLasCapacidadesYSinNingunoLoAnotaComoRoot) {
  cuenzo::prueba::CarpetaTemporal carpeta;
  olvidar_carpeta_bitacora_para_pruebas();
  ASSERT_TRUE(fijar_carpeta_bitacora(carpeta.ruta()));
  const Celda celda{"/bin/true", {"x"}, carpeta.ruta() / "w", carpeta.ruta(), {}, ""};
  ArranquesPrueba arranques;
  const auto cuenta = [](const std::vector<std::string>& linea, const std::string& que) {
    return std::count(linea.begin(), linea.end(), que);
  };
  // No user namespaces here: the capabilities are still dropped, and nothing is logged.
  const auto sin_usuarios =
      bwrap_que_rechaza(arranques.arrancadores, carpeta.ruta(), "--unshare-user")->envolver(celda);
  ASSERT_TRUE(sin_usuarios);
  EXPECT_EQ(cuenta(sin_usuarios->linea, "--unshare-user"), 0);
  EXPECT_EQ(cuenta(sin_usuarios->linea, "--cap-drop"), 1);
  ASSERT_EQ(sin_usuarios->descriptores.size(), 2u);
  EXPECT_GE(sin_usuarios->descriptores[0].fd(), 0);  // the filter, for the tool to read
  EXPECT_GE(sin_usuarios->descriptores[1].fd(), 0);  // where it reports its first process
  // Neither: the sandbox still runs, and as root that is said once.
  auto ninguno = bwrap_que_rechaza(arranques.arrancadores, carpeta.ruta(), "--unshare-user|--cap-drop");
  const auto linea = ninguno->envolver(celda);
  ninguno->envolver(celda);
  ASSERT_TRUE(linea);
  EXPECT_EQ(cuenta(linea->linea, "--cap-drop"), 0);
  const std::string bitacora = leer(*ruta_bitacora());
  olvidar_carpeta_bitacora_para_pruebas();
  const std::string aviso = "[ia] las preguntas a codex corren con los poderes de root";
  if (::geteuid() == 0) {
    ASSERT_NE(bitacora.find(aviso), std::string::npos) << bitacora;
    EXPECT_EQ(bitacora.find(aviso), bitacora.rfind(aviso));
  } else {
    EXPECT_EQ(bitacora.find(aviso), std::string::npos) << bitacora;
  }
  EXPECT_EQ(bitacora.find("sin encierro"), std::string::npos) << bitacora;
}

// Whether a process whose command line holds `marca` is still there.
bool queda_proceso_con(const std::string& marca) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string nombre = e.path().filename();
    if (nombre.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string linea = leer(e.path() / "cmdline");
    for (char& c : linea)
      if (c == '\0') c = ' ';
    if (linea.find(marca) != std::string::npos && vive(std::stoi(nombre))) return true;
  }
  return false;
}

class Encerrado : public EntornoIa {
 protected:
  void SetUp() override {
    EntornoIa::SetUp();
    if (IsSkipped()) return;
    encierro_ = encierro_bubblewrap(arranques_.arrancadores);
    // The probe: a sandbox that cannot start here is no test failure.
    if (!encierro_->envolver({"/bin/true", {}, tmp_, home_, {}, ""})) GTEST_SKIP() << "bubblewrap cannot run here";
  }
  std::shared_ptr<Encierro> encierro_;
};

TEST_F(Encerrado, CodexNoLeeLaCasaNiLoTemporal) {
  escribir(home_ / "secreto.txt", "SECRETO");
  escribir(tmp_ / "ajeno.txt", "AJENO");
  escribir(home_ / ".codex/auth.json", "SESION");
  const std::string marca = "marca-encierro-" + std::to_string(::getpid());
  // It leaves a hundred processes running: bubblewrap answers as soon as the program ends, and the
  // sandbox takes a moment more to end them all; the answer must wait for that.
  programa(home_ / ".codex/bin/codex",
           "r() { if cat \"$1\" >/dev/null 2>&1; then echo \"$2 si\"; else echo \"$2 no\"; fi; }\n"
           "{ r " + (home_ / "secreto.txt").string() + " casa; r " + (tmp_ / "ajeno.txt").string() +
               " tmp; r " + (home_ / ".codex/auth.json").string() + " codex;\n"
           "  if echo x > $CODEX_HOME/nuevo 2>/dev/null; then echo 'escribe codex'; fi;\n"
           "  if echo x > $CODEX_HOME/bin/claude 2>/dev/null; then echo 'planta claude'; fi;\n"
           "  if echo x > /usr/x 2>/dev/null; then echo 'escribe sistema'; fi;\n"
           "  cat; } > \"${11}\"\n"
           "i=0; while [ $i -lt 100 ]; do sh -c 'sleep 1000; : " + marca + "' > /dev/null 2>&1 & i=$((i+1)); done\n");
  const auto r = preguntar_programa(arranques_.arrancadores, *encierro_, "codex", "pregunta", 20000);
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.valor()["estado"], "disponible");
  EXPECT_EQ(r.valor()["texto"], "casa no\ntmp no\ncodex si\nescribe codex\npregunta");
  // Written in the question's own ~/.codex, gone with it; the sign-in is the real file.
  EXPECT_FALSE(fs::exists(home_ / ".codex/nuevo"));
  EXPECT_FALSE(queda_proceso_con(marca));
  EXPECT_TRUE(carpetas_trabajo().empty());
}

}  // namespace
}  // namespace cuenzo::ia
