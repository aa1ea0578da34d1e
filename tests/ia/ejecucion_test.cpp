#include "ia/ejecucion.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "nucleo/json.h"
#include "util_ia.h"

namespace cuenzo::ia {
namespace {
using namespace prueba;
using Reloj = std::chrono::steady_clock;

class Ejecucion : public EntornoIa {
 protected:
  ResultadoEjecucion correr(const std::string& cuerpo, unsigned limite_ms = 10000,
                            const std::optional<std::string>& entrada = std::nullopt, Cancelacion cancelacion = nullptr) {
    const fs::path ruta = carpeta_.ruta() / ("prog" + std::to_string(++cuenta_));
    programa(ruta, cuerpo);
    return ejecutar_programa(arranques_.arrancadores, ruta, {}, carpeta_.ruta(), {{"PATH", "/usr/bin:/bin"}}, entrada,
                             limite_ms, cancelacion);
  }
  double segundos_desde(Reloj::time_point inicio) {
    return std::chrono::duration<double>(Reloj::now() - inicio).count();
  }
  pid_t pid_en(const fs::path& archivo) { return static_cast<pid_t>(std::stol(leer(archivo))); }
  int cuenta_ = 0;
};

TEST_F(Ejecucion, FinesPorSiMismo) {
  struct Caso {
    std::string cuerpo;
    std::optional<int> codigo;
    std::string salida;
  };
  const std::vector<Caso> casos = {
      {"echo hola; echo mal >&2; exit 3", 3, "hola\n"},
      {"kill -9 $$", std::nullopt, ""},
      {"printf '\\377abc'", 0, "\xEF\xBF\xBD" "abc"},
  };
  for (const auto& caso : casos) {
    const auto r = correr(caso.cuerpo);
    EXPECT_EQ(r.codigo_salida, caso.codigo) << caso.cuerpo;
    EXPECT_EQ(r.salida, caso.salida) << caso.cuerpo;
    EXPECT_FALSE(r.problema || r.tiempo_agotado || r.se_cancelo) << caso.cuerpo;
  }
  EXPECT_EQ(correr("echo hola; echo mal >&2; exit 3").salida_error, "mal\n");

  const auto ausente = ejecutar_programa(arranques_.arrancadores, carpeta_.ruta() / "no-existe", {}, carpeta_.ruta(), {},
                                         std::nullopt, 1000);
  ASSERT_TRUE(ausente.problema.has_value());
  EXPECT_FALSE(ausente.problema->empty());
  EXPECT_FALSE(ausente.codigo_salida || ausente.tiempo_agotado || ausente.se_cancelo);
}

// A child the system will not start, or no thread to read what it writes: the run answers why, runs
// nothing further and leaves nothing running.
TEST_F(Ejecucion, SinProcesoOSinHilosLaCorridaDiceQueNoPudo) {
  arranques_.procesos.rechazo = "sin procesos";
  const auto rechazada = correr("exit 0");
  EXPECT_EQ(rechazada.problema, "sin procesos");
  EXPECT_FALSE(rechazada.codigo_salida || rechazada.tiempo_agotado || rechazada.se_cancelo);
  arranques_.procesos.rechazo.clear();

  arranques_.hilos.fallan = true;
  const fs::path pid = carpeta_.ruta() / "pid";
  const auto inicio = Reloj::now();
  const auto sin_hilos = correr("echo $$ > " + pid.string() + "; exec sleep 1000", 60000);
  EXPECT_EQ(sin_hilos.problema, std::string(std::strerror(EAGAIN)));
  EXPECT_FALSE(sin_hilos.codigo_salida || sin_hilos.tiempo_agotado || sin_hilos.se_cancelo);
  EXPECT_LT(segundos_desde(inicio), 10.0);
  if (fs::exists(pid)) EXPECT_FALSE(vive(pid_en(pid)));

  // A child in a keyring of its own is started from a thread of its own: with none, it never starts.
  OpcionesEjecucion opciones;
  opciones.llavero_propio = true;
  opciones.limite_ms = 10000;
  const auto propio = ejecutar(arranques_.arrancadores, "/bin/true", {}, opciones);
  EXPECT_EQ(propio.problema, std::string(std::strerror(EAGAIN)));
  EXPECT_EQ(arranques_.procesos.arrancados.size(), 3u);
}

TEST_F(Ejecucion, TiempoAgotadoAunqueIgnoreSigterm) {
  const fs::path pid = carpeta_.ruta() / "pid";
  for (const std::string& cuerpo : {"echo $$ > " + pid.string() + "; exec sleep 1000",
                                   "echo $$ > " + pid.string() + "; trap '' TERM; while :; do sleep 1; done"}) {
    const auto inicio = Reloj::now();
    const auto r = correr(cuerpo, 500);
    const double s = segundos_desde(inicio);
    EXPECT_TRUE(r.tiempo_agotado) << cuerpo;
    EXPECT_FALSE(r.codigo_salida.has_value());
    EXPECT_GE(s, 0.75) << cuerpo;  // the limit and the 300 ms pause
    EXPECT_LT(s, 1.6) << cuerpo;
    EXPECT_FALSE(vive(pid_en(pid))) << cuerpo;
  }
}

TEST_F(Ejecucion, CancelarDesdeOtroHilo) {
  auto bandera = std::make_shared<std::atomic<bool>>(false);
  std::thread otro([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bandera->store(true);
  });
  const auto inicio = Reloj::now();
  const auto r = correr("sleep 1000", 60000, std::nullopt, bandera);
  otro.join();
  EXPECT_TRUE(r.se_cancelo);
  EXPECT_FALSE(r.tiempo_agotado);
  EXPECT_LT(segundos_desde(inicio), 1.0);

  // A flag already set once the program ended changes nothing.
  auto tarde = std::make_shared<std::atomic<bool>>(false);
  const auto normal = correr("exit 0", 10000, std::nullopt, tarde);
  tarde->store(true);
  EXPECT_EQ(normal.codigo_salida, 0);
  EXPECT_FALSE(normal.se_cancelo);
}

TEST_F(Ejecucion, TopeDeSalidaSinTrabarElTubo) {
  const auto r = correr("head -c 10000000 /dev/zero; head -c 10000000 /dev/zero >&2");
  EXPECT_EQ(r.codigo_salida, 0);
  for (const std::string* flujo : {&r.salida, &r.salida_error}) {
    EXPECT_GT(flujo->size(), kTopeSalida);
    EXPECT_LE(flujo->size(), kTopeSalida + kTrozoLectura);
    EXPECT_EQ(flujo->find_first_not_of('\0'), std::string::npos);
  }
}

TEST_F(Ejecucion, HijoEnSegundoPlanTerminaConSuGrupo) {
  const fs::path pid = carpeta_.ruta() / "fondo";
  const auto inicio = Reloj::now();
  const auto r = correr("sleep 1000 & echo $! > " + pid.string() + "; echo listo");
  EXPECT_EQ(r.codigo_salida, 0);
  EXPECT_EQ(r.salida, "listo\n");
  EXPECT_LT(segundos_desde(inicio), 2.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(vive(pid_en(pid)));
}

TEST_F(Ejecucion, EntradaQueElProgramaNoLee) {
  const auto r = correr("exec 0<&-; echo ok", 10000, std::string(10000000, 'x'));
  EXPECT_EQ(r.salida, "ok\n");
  EXPECT_EQ(r.codigo_salida, 0);
  const auto eco = correr("cat", 10000, std::string("pregunta\n"));
  EXPECT_EQ(eco.salida, "pregunta\n");
}

// The child sees exactly the environment given, default signal dispositions, an empty signal mask and
// none of the host's descriptors. Python adds nothing to its environment, unlike a shell (with a UTF-8
// locale given it does not coerce one); but it ignores signals of its own, so grep reports those.
TEST_F(Ejecucion, EntornoSenalesYDescriptoresLimpios) {
  const fs::path registro = carpeta_.ruta() / "registro.py";
  escribir(registro,
           "#!/usr/bin/python3\n"
           "import json, os\n"
           "print(json.dumps({'env': [[k, v] for k, v in os.environ.items()], 'fds': os.listdir('/proc/self/fd'),\n"
           "  'cwd': os.getcwd()}))\n",
           fs::perms(0755));
  const int abierto = ::open("/dev/null", O_RDONLY);  // no CLOEXEC on purpose
  ASSERT_GE(abierto, 0);
  ASSERT_EQ(::dup2(abierto, 100), 100);
  ::close(abierto);
  ignorar_tubo_roto();
  sigset_t bloqueadas, antes;
  sigemptyset(&bloqueadas);
  sigaddset(&bloqueadas, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &bloqueadas, &antes);
  const Entorno entorno = {{"PATH", "/usr/bin:/bin"}, {"ZETA", "1"}, {"ALFA", "dos=tres"}, {"LC_ALL", "C.UTF-8"}};
  const auto r = ejecutar_programa(arranques_.arrancadores, registro, {}, tmp_, entorno, std::nullopt, 10000);
  // grep is started by the runner itself and reads its own state. No shell stands between: dash blocks
  // every signal around its vfork and runs its handlers with all signals blocked, so whatever a shell
  // reports (its own mask, or the mask it hands on) depends on its timing, not on the runner.
  const auto senales =
      ejecutar_programa(arranques_.arrancadores, "/usr/bin/grep", {"-E", "^Sig(Ign|Blk)", "/proc/self/status"}, tmp_,
                        entorno, std::nullopt, 10000);
  pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  ::close(100);
  ASSERT_EQ(r.codigo_salida, 0) << r.salida_error;
  const Json visto = Json::parse(r.salida);
  Json esperado = Json::array();
  for (const auto& [k, v] : entorno) esperado.push_back({k, v});
  EXPECT_EQ(visto["env"], esperado);
  EXPECT_EQ(visto["cwd"], tmp_.string());
  for (const auto& fd : visto["fds"]) EXPECT_NE(fd.get<std::string>(), "100");
  // Signals 1 to 31 (SIGPIPE among them) are at their defaults; glibc's spawn keeps its two internal
  // real-time signals ignored, and no program may use those.
  unsigned long long bloqueadas_hijo = 1, ignoradas_hijo = 1;
  ASSERT_EQ(std::sscanf(senales.salida.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &bloqueadas_hijo, &ignoradas_hijo), 2)
      << senales.salida;
  EXPECT_EQ(bloqueadas_hijo, 0u);
  EXPECT_EQ(ignoradas_hijo & 0x7FFFFFFFull, 0u);
}

}  // namespace
}  // namespace cuenzo::ia
