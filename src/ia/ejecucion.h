#pragma once
// Running an AI program (or the installer's tar) as a child process with limits: its own process group,
// an optional input text, both output streams collected up to a cap, the whole group ended when the
// program finishes, runs past its time limit or is cancelled. The child is started by the platform's
// process starter (`ArrancadorProcesos`), its input fed and its output read on threads of the platform's
// thread starter (nucleo/hilos.h), both handed in (`Arrancadores`).
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ia/programas.h"
#include "nucleo/hilos.h"
#include "nucleo/resultado.h"

namespace cuenzo::ia {

// A started child: the leader of its own process group, with the host's ends of its pipes (-1: none).
struct Hijo {
  pid_t pid = -1;
  int entrada = -1;
  int salida = -1;
  int salida_error = -1;
  bool recogido = false;  // reaped; its exit status is in `estado_final`
  int estado_final = 0;
  // The thread that started a child in a keyring of its own, kept alive until the child is reaped: a
  // child's parent-death signal (bubblewrap's --die-with-parent) follows the thread that started it,
  // not the process, so the child would be killed when that thread ended.
  std::shared_ptr<void> lanzador;
};

// Starting a child process: the one way this program does it, behind the platform's interface (reached
// through the Contexto, nucleo/contexto.h).
//
// Contract of every implementation of `arrancar`: starts `programa` with `argumentos` in its own process
// group, with default signal dispositions, an empty signal mask and no descriptor of the host but its
// three streams and `descriptores`, numbered 3, 4, … in this order; the host keeps its own copies of
// `descriptores`. `entorno` none: the host's environment; `carpeta` none: the host's folder;
// `con_entrada`: a pipe on its standard input (else the null device). `llavero_propio`: in a new
// anonymous session keyring, so that it possesses none of the host's keys (the sandbox's child). The
// child, with the host's ends of its pipes, or the system's message on failure (nothing then runs and
// no descriptor is left open). Never throws; may be called from several threads at once.
class ArrancadorProcesos {
 public:
  virtual ~ArrancadorProcesos() = default;
  virtual Resultado<Hijo> arrancar(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                                   const std::optional<std::filesystem::path>& carpeta,
                                   const std::optional<Entorno>& entorno, bool con_entrada,
                                   const std::vector<int>& descriptores, bool llavero_propio) = 0;
};

// The Linux implementation: posix_spawn. A child in a keyring of its own is started from a thread of
// `hilos` (that thread lives until the child is reaped, `Hijo::lanzador`); when none can be made the
// start fails with the system's EAGAIN text.
class ProcesosPosix final : public ArrancadorProcesos {
 public:
  explicit ProcesosPosix(ArrancadorHilos& hilos) : hilos_(hilos) {}
  Resultado<Hijo> arrancar(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                           const std::optional<std::filesystem::path>& carpeta, const std::optional<Entorno>& entorno,
                           bool con_entrada, const std::vector<int>& descriptores, bool llavero_propio) override;

 private:
  ArrancadorHilos& hilos_;
};

// What running a program takes of the platform: the start of the child, and the threads that feed its
// input and read its output.
struct Arrancadores {
  ArrancadorProcesos& procesos;
  ArrancadorHilos& hilos;
};

struct ResultadoEjecucion {
  std::string salida;                  // standard output, as UTF-8 with U+FFFD for invalid sequences
  std::string salida_error;            // standard error, the same
  std::optional<std::string> problema; // the system's message when the start or a state query failed
  std::optional<int> codigo_salida;    // only when the child exited by itself before any stop
  bool tiempo_agotado = false;
  bool se_cancelo = false;
};

// A flag another thread may set at any time to stop a run.
using Cancelacion = std::shared_ptr<std::atomic<bool>>;

// A buffer holds at most this much before a chunk is appended; later chunks are read and dropped.
inline constexpr std::size_t kTopeSalida = 0x3FFFFF;
inline constexpr std::size_t kTrozoLectura = 8192;

// Runs the program with a cleared environment holding only `entorno`, in `carpeta_trabajo`, with
// `entrada` on its standard input (the null device when none). Never fails: every failure is in
// `problema` or the flags. Blocks the calling thread until the run is over; nothing of the run, the
// program or what it started in its group, outlives the call (but a detached writer that ends as soon
// as the child's input closes).
ResultadoEjecucion ejecutar_programa(const Arrancadores& arrancadores, const std::filesystem::path& programa_ruta,
                                     const std::vector<std::string>& argumentos,
                                     const std::filesystem::path& carpeta_trabajo, const Entorno& entorno,
                                     const std::optional<std::string>& entrada, unsigned limite_ms,
                                     Cancelacion cancelacion = nullptr);

// The same with the choices the installer and the sandbox need.
struct OpcionesEjecucion {
  std::optional<std::filesystem::path> carpeta;  // none: the host's own current folder
  std::optional<Entorno> entorno;                // none: the host's own environment
  std::optional<std::string> entrada;
  unsigned limite_ms = 0;
  Cancelacion cancelacion;
  // Asked at every poll; a text stops the group and becomes `problema`.
  std::function<std::optional<std::string>()> vigilar;
  // Descriptors of the host the child gets as its descriptors 3, 4, … in this order (the caller keeps
  // its own).
  std::vector<int> descriptores;
  bool llavero_propio = false;  // see ArrancadorProcesos
};
ResultadoEjecucion ejecutar(const Arrancadores& arrancadores, const std::filesystem::path& programa,
                            const std::vector<std::string>& argumentos, const OpcionesEjecucion& opciones);

// Whether the child has ended, without waiting and without reaping it (its group id stays reserved).
struct Consulta {
  bool terminado = false;
  std::optional<int> codigo;    // exited normally with this code
  std::optional<std::string> error;
};
Consulta consultar_hijo(const Hijo& hijo);

// SIGTERM to the group, 300 ms, SIGKILL to the group and the child, its input closed, then reaped.
// Signal errors are ignored: a group that no longer exists is no failure.
void terminar_grupo(Hijo& hijo);

// Reaps the child (blocking), retrying when interrupted. Safe to call again.
void recoger_hijo(Hijo& hijo);

// The host ignores the broken-pipe signal, so a write to a child that closed its input only fails.
void ignorar_tubo_roto();

// The host's own environment as a list.
Entorno entorno_del_anfitrion();

}  // namespace cuenzo::ia
