/*
 * Checks the command table, the dispatcher and the thread pool beneath its tasks. Most tests build
 * a Servicios of fakes, construct a Despachador on its context, sometimes with replacement bodies
 * that note what they were given or which thread ran them, and send calls through llamar, which
 * waits for the answer. The tests about when an answer comes call despachar directly, and the
 * Reserva test drives the pool by itself. Servicios is declared before the dispatcher, so it is
 * destroyed after it: the dispatcher's destructor waits for running tasks.
 */
#include "comandos/despachador.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "comandos/falsos_test.h"
#include "comandos/reserva.h"
#include "comandos/servicio.h"
#include "comandos/tabla.h"
#include "nucleo/hilos.h"

namespace cuenzo {
namespace {

using prueba::llamar;
using prueba::Servicios;

// Pins where each command runs, not just that it exists. Adding a row, or moving one to another
// place, fails here until the sets below are updated. Of the 28 commands, 11 are tasks, which
// leaves 17 on the dispatcher's own thread.
TEST(Tabla, HoldsThe28CommandsWithTheirPlaces) {
  const auto& tabla = comandos();
  ASSERT_EQ(tabla.size(), 28u);
  std::set<std::string_view> nombres, tareas, reserva;
  for (const auto& c : tabla) {
    nombres.insert(c.nombre);
    // Anything not run by the dispatcher counts as a task, so the pooled commands land in this set
    // as well as in the next one. The four found only here are cuenzo_exportar, cuenzo_leer_texto,
    // cuenzo_adjunto_elegir and cuenzo_adjunto_descargar.
    if (c.lugar != Lugar::despachador) tareas.insert(c.nombre);
    if (c.lugar == Lugar::tarea_reserva) reserva.insert(c.nombre);
  }
  // A set drops duplicates, so 28 here together with 28 rows above means that no name appears
  // twice.
  EXPECT_EQ(nombres.size(), 28u);
  EXPECT_EQ(tareas, (std::set<std::string_view>{"cuenzo_consultar", "cuenzo_ejecutar", "cuenzo_copia_guardar",
                                                "cuenzo_copia_restaurar", "cuenzo_ia_estado",
                                                "cuenzo_ia_preguntar", "cuenzo_exportar", "cuenzo_leer_texto",
                                                "cuenzo_adjunto_elegir", "cuenzo_adjunto_descargar",
                                                "cuenzo_adjunto_ver"}));
  EXPECT_EQ(reserva, (std::set<std::string_view>{"cuenzo_consultar", "cuenzo_ejecutar", "cuenzo_copia_guardar",
                                                 "cuenzo_copia_restaurar", "cuenzo_ia_estado",
                                                 "cuenzo_ia_preguntar", "cuenzo_adjunto_ver"}));
}

// One call that must be refused: the name sent, the arguments sent with it, and the complete error
// text expected.
struct CasoRechazo {
  std::string comando;
  Json args;
  std::string texto;
};

class Rechazos : public ::testing::TestWithParam<CasoRechazo> {};

// Names outside the table and badly decoded arguments share this test because llamar turns a false
// return from despachar into a failed Respuesta carrying texto_no_encontrado. The comparison is of
// the whole text, so a change of wording or punctuation fails.
TEST_P(Rechazos, RefuseWithTheExactText) {
  Servicios s;
  Despachador d(s.contexto());
  const auto r = llamar(d, GetParam().comando, GetParam().args);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), GetParam().texto);
}

// Names match exactly: case, spaces at either end and a missing ending all count. In the cut
// cases, ñ followed by 99 x's is 100 characters but 101 bytes in UTF-8, so a cut by bytes would
// lose one x. An unmatched entry of `lote` gives one general message whichever part of it is
// wrong. The last case passes an array instead of an object: it holds no keys, so the first
// argument is reported as missing.
INSTANTIATE_TEST_SUITE_P(
    Casos, Rechazos,
    ::testing::Values(
        CasoRechazo{"cuenzo_SISTEMA", Json::object(), "Command cuenzo_SISTEMA not found"},
        CasoRechazo{"cuenzo_sistema ", Json::object(), "Command cuenzo_sistema  not found"},
        CasoRechazo{" cuenzo_sistema", Json::object(), "Command  cuenzo_sistema not found"},
        CasoRechazo{"cuenzo_sist", Json::object(), "Command cuenzo_sist not found"},
        CasoRechazo{"", Json::object(), "Command  not found"},
        // A huge name is cut in its answer: 100 characters (not bytes) and an ellipsis.
        CasoRechazo{std::string(100, 'x'), Json::object(), "Command " + std::string(100, 'x') + " not found"},
        CasoRechazo{std::string(10 * 1024 * 1024, 'x'), Json::object(), "Command " + std::string(100, 'x') + "… not found"},
        CasoRechazo{"ñ" + std::string(200, 'x'), Json::object(), "Command ñ" + std::string(99, 'x') + "… not found"},
        CasoRechazo{"cuenzo_bitacora_anotar", Json{{"area", "x"}},
                    "invalid args `mensaje` for command `cuenzo_bitacora_anotar`: command "
                    "cuenzo_bitacora_anotar missing required key mensaje"},
        // Only the first failing argument, in table order.
        CasoRechazo{"cuenzo_bitacora_anotar", Json{{"mensaje", 5}},
                    "invalid args `area` for command `cuenzo_bitacora_anotar`: command "
                    "cuenzo_bitacora_anotar missing required key area"},
        CasoRechazo{"cuenzo_prueba_resultado", Json{{"json", "{}"}, {"terminar", "true"}, {"limpiarLlavero", false}},
                    "invalid args `terminar` for command `cuenzo_prueba_resultado`: invalid type: string "
                    "\"true\", expected a boolean"},
        CasoRechazo{"cuenzo_prueba_resultado", Json::object(),
                    "invalid args `json` for command `cuenzo_prueba_resultado`: command "
                    "cuenzo_prueba_resultado missing required key json"},
        CasoRechazo{"cuenzo_abrir_enlace", Json{{"url", nullptr}},
                    "invalid args `url` for command `cuenzo_abrir_enlace`: invalid type: null, expected a string"},
        CasoRechazo{"cuenzo_abrir_enlace", Json{{"url", 5}},
                    "invalid args `url` for command `cuenzo_abrir_enlace`: invalid type: integer `5`, expected a "
                    "string"},
        CasoRechazo{"cuenzo_abrir_enlace", Json{{"url", true}},
                    "invalid args `url` for command `cuenzo_abrir_enlace`: invalid type: boolean `true`, expected "
                    "a string"},
        CasoRechazo{"cuenzo_abrir_enlace", Json{{"url", Json::array()}},
                    "invalid args `url` for command `cuenzo_abrir_enlace`: invalid type: sequence, expected a "
                    "string"},
        CasoRechazo{"cuenzo_abrir_enlace", Json{{"url", Json::object()}},
                    "invalid args `url` for command `cuenzo_abrir_enlace`: invalid type: map, expected a string"},
        // Task commands decode inside their task and refuse the same way.
        CasoRechazo{"cuenzo_consultar", Json{{"sql", "SELECT 1"}},
                    "invalid args `params` for command `cuenzo_consultar`: command cuenzo_consultar missing "
                    "required key params"},
        CasoRechazo{"cuenzo_consultar", Json{{"sql", "SELECT 1"}, {"params", 1.5}},
                    "invalid args `params` for command `cuenzo_consultar`: invalid type: floating point `1.5`, "
                    "expected a sequence"},
        CasoRechazo{"cuenzo_ejecutar", Json{{"lote", Json::array({Json::array()})}},
                    "invalid args `lote` for command `cuenzo_ejecutar`: data did not match any variant of "
                    "untagged enum SentenciaIn"},
        CasoRechazo{"cuenzo_ejecutar", Json{{"lote", Json::array({Json{{"sql", 1}}})}},
                    "invalid args `lote` for command `cuenzo_ejecutar`: data did not match any variant of "
                    "untagged enum SentenciaIn"},
        CasoRechazo{"cuenzo_ejecutar", Json{{"lote", Json::array({Json{{"sql", "SELECT 1"}, {"params", nullptr}}})}},
                    "invalid args `lote` for command `cuenzo_ejecutar`: data did not match any variant of "
                    "untagged enum SentenciaIn"},
        CasoRechazo{"cuenzo_ejecutar", Json{{"lote", Json::array({Json{{"sql", "SELECT 1"}, {"params", "x"}}})}},
                    "invalid args `lote` for command `cuenzo_ejecutar`: data did not match any variant of "
                    "untagged enum SentenciaIn"},
        CasoRechazo{"cuenzo_exportar", Json::array({"a", "b"}),
                    "invalid args `nombre` for command `cuenzo_exportar`: command cuenzo_exportar missing "
                    "required key nombre"}));

// Calls each command with no arguments, so many may well be refused for a missing key, and that is
// accepted. Only a refusal that says the name was not found fails the test. The rows' own bodies
// are in use, which is why the context is made of fakes.
TEST(Despachador, EveryNameIsRecognised) {
  Servicios s;
  Despachador d(s.contexto());
  for (const auto& c : comandos()) {
    const auto r = llamar(d, std::string(c.nombre), Json::object());
    if (!r.ok()) {
      EXPECT_EQ(r.error().find("not found"), std::string::npos) << c.nombre << ": " << r.error();
    }
  }
}

// A command cannot be named without its body: the row that names it holds it.
TEST(Tabla, EveryRowHoldsItsBody) {
  for (const auto& c : comandos()) EXPECT_NE(c.cuerpo, nullptr) << c.nombre;
}

// Two dispatchers over the same services show that a replacement belongs to the dispatcher it was
// registered with: `propio` still gives the real system information, while `d` gives the probe's
// value.
TEST(Despachador, RunsTheRowsBodyUnlessItIsReplaced) {
  Servicios s;
  Despachador propio(s.contexto());
  EXPECT_EQ(llamar(propio, "cuenzo_sistema", Json::object()).valor(), info_sistema());
  Despachador d(s.contexto(), [](Reemplazos& c) {
    c.registrar("cuenzo_sistema", [](const Json&, Contexto&) { return Respuesta::exito("sonda"); });
  });
  EXPECT_EQ(llamar(d, "cuenzo_sistema", Json::object()).valor(), "sonda");
  // Only that row's body is replaced.
  EXPECT_EQ(llamar(d, "cuenzo_prueba", Json::object()).valor(), modo_prueba());
}

// A misspelled name would replace nothing: the row's own body would run where a probe was meant.
TEST(Despachador, ANameTheTableDoesNotHoldIsNoReplacement) {
  Servicios s;
  // The near misses include an extra letter, a capital and a trailing space, since a replacement
  // is matched as strictly as a call. The throw leaves the constructor itself, so no dispatcher
  // exists afterwards.
  for (const std::string nombre : {"cuenzo_sistemas", "Cuenzo_sistema", "cuenzo_sistema ", ""}) {
    EXPECT_THROW(Despachador(s.contexto(), [&](Reemplazos& c) {
      c.registrar(nombre, [](const Json&, Contexto&) { return Respuesta::exito("sonda"); });
    }), std::invalid_argument) << "'" << nombre << "'";
  }
}

// Covers the accepting side of the decoder. The replaced body keeps the arguments it receives, so
// the test can compare them with what was sent without running any SQL.
TEST(Despachador, ExtraKeysAreIgnoredAndValidStatementsPass) {
  Servicios s;
  Json visto;
  Despachador d(s.contexto(), [&](Reemplazos& c) {
    c.registrar("cuenzo_ejecutar", [&](const Json& args, Contexto&) {
      // Written on a task's thread and read by the test after llamar returns. The mutex in llamar
      // orders the two, so `visto` needs no lock of its own.
      visto = args;
      return Respuesta::exito(Json::array());
    });
  });
  // A statement may be an object with `sql` and optional `params`, or an array holding the text
  // and, optionally, the parameters. The second entry also carries an unknown key `x`, which must
  // not make it fail.
  const Json lote = Json::array({Json{{"sql", "SELECT 1"}}, Json{{"sql", "SELECT ?"}, {"params", {1}}, {"x", 1}},
                                 Json{{"sql", "SELECT 2"}, {"params", Json::array()}}, Json::array({"SELECT 3"}),
                                 Json::array({"SELECT ?", Json::array({2})})});
  EXPECT_TRUE(llamar(d, "cuenzo_ejecutar", Json{{"lote", lote}, {"otra", true}}).ok());
  // The batch reaches the body as it was sent: decoding checks the entries but neither adds a
  // missing `params` nor removes `x`.
  EXPECT_EQ(visto["lote"], lote);
  EXPECT_TRUE(llamar(d, "cuenzo_sistema", Json{{"x", 1}}).ok());
}

// Covers the three places a row can name: the dispatcher itself, a plain task (cuenzo_exportar)
// and a pooled task (cuenzo_consultar).
TEST(Despachador, MainCommandsRunOnTheCallerAndTasksElsewhere) {
  Servicios s;
  std::thread::id hilo_sistema, hilo_exportar, hilo_consultar;
  Despachador d(s.contexto(), [&](Reemplazos& c) {
    c.registrar("cuenzo_sistema", [&](const Json&, Contexto&) {
      hilo_sistema = std::this_thread::get_id();
      return Respuesta::exito();
    });
    c.registrar("cuenzo_exportar", [&](const Json&, Contexto&) {
      hilo_exportar = std::this_thread::get_id();
      return Respuesta::exito(true);
    });
    c.registrar("cuenzo_consultar", [&](const Json&, Contexto&) {
      hilo_consultar = std::this_thread::get_id();
      return Respuesta::exito(Json::array());
    });
  });
  bool respondida = false;
  // Calls despachar directly because llamar would wait for a late answer and hide it. A plain bool
  // is enough, as the answer must come on this same thread.
  ASSERT_TRUE(d.despachar("cuenzo_sistema", Json::object(), [&](Respuesta) { respondida = true; }));
  EXPECT_TRUE(respondida) << "a dispatcher command answers before despachar returns";
  EXPECT_EQ(hilo_sistema, std::this_thread::get_id());
  EXPECT_TRUE(llamar(d, "cuenzo_exportar", Json{{"nombre", "a"}, {"contenido", "b"}}).ok());
  EXPECT_TRUE(llamar(d, "cuenzo_consultar", Json{{"sql", "x"}, {"params", Json::array()}}).ok());
  EXPECT_NE(hilo_exportar, std::this_thread::get_id());
  EXPECT_NE(hilo_consultar, std::this_thread::get_id());
}

// The pools take their threads from the context's starter: with none to be had, a task runs on the
// caller's thread and is still answered once.
TEST(Despachador, TasksTakeTheirThreadsFromTheContext) {
  Servicios s;
  // Set before the dispatcher is built, because a pool may start its minimum of threads in its
  // constructor.
  s.hilos.fallan = true;
  std::thread::id hilo_consultar;
  Despachador d(s.contexto(), [&](Reemplazos& c) {
    c.registrar("cuenzo_consultar", [&](const Json&, Contexto&) {
      hilo_consultar = std::this_thread::get_id();
      return Respuesta::exito(Json::array());
    });
  });
  int respuestas = 0;
  // A success adds 1 and a failure 100, so one counter tells the outcomes apart: 1 is a single
  // success, 2 would be a repeated answer and 100 a failure.
  ASSERT_TRUE(d.despachar("cuenzo_consultar", Json{{"sql", "x"}, {"params", Json::array()}},
                          [&](Respuesta r) { respuestas += r.ok() ? 1 : 100; }));
  EXPECT_EQ(respuestas, 1) << "answered before despachar returned, on the caller's thread";
  EXPECT_EQ(hilo_consultar, std::this_thread::get_id());
}

// Holds every task inside its body behind one gate, to show that they overlap, that the main
// thread stays free meanwhile, and that esperar_tareas returns only after all of them have
// answered.
TEST(Despachador, TasksRunTogetherAndAreAwaited) {
  Servicios s;
  // The gate: each body waits on the shared future until set_value opens it for all of them at
  // once. `dentro` counts the bodies that have reached it.
  std::promise<void> soltar;
  std::shared_future<void> soltado = soltar.get_future().share();
  std::atomic<int> dentro{0};
  Despachador d(s.contexto(), [&](Reemplazos& c) {
    c.registrar("cuenzo_consultar", [&](const Json&, Contexto&) {
      ++dentro;
      soltado.wait();
      return Respuesta::exito(Json::array());
    });
    c.registrar("cuenzo_ia_estado", [&](const Json&, Contexto&) {
      ++dentro;
      soltado.wait();
      return Respuesta::exito(Json::object());
    });
  });
  std::atomic<int> respuestas{0};
  // More blocking work than the worker pool has threads: the blocking pool grows.
  const int cuantas = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 3;
  // Alternates two pooled commands with one set of arguments that serves both, since keys a
  // command does not use are ignored. With 8 hardware threads `cuantas` is 11; where the count is
  // unknown and reported as 0, it is 2 + 3 = 5.
  for (int i = 0; i < cuantas; ++i)
    d.despachar(i % 2 ? "cuenzo_consultar" : "cuenzo_ia_estado",
                Json{{"sql", "x"}, {"params", Json::array()}, {"programa", "claude"}}, [&](Respuesta r) {
                  EXPECT_TRUE(r.ok());
                  ++respuestas;
                });
  // A main-thread command answers while the tasks wait.
  EXPECT_TRUE(llamar(d, "cuenzo_sistema", Json::object()).ok());
  // Waits at most 500 times 10 ms, about 5 seconds, so a pool that does not grow gives a failed
  // check below instead of a hang.
  for (int i = 0; i < 500 && dentro < cuantas; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(dentro.load(), cuantas) << "all blocking bodies run at the same time";
  EXPECT_EQ(respuestas.load(), 0);
  // Must come before esperar_tareas, which would otherwise wait for bodies that can never finish.
  // For the same reason the checks above are EXPECT and not ASSERT: leaving early would skip this
  // line and block the dispatcher's destructor.
  soltar.set_value();
  d.esperar_tareas();
  EXPECT_EQ(respuestas.load(), cuantas);
}

// Where no thread can be made, a pool with none of its own runs the job on the caller's thread rather
// than queue it for no one.
TEST(Reserva, WithNoThreadToBeHadAJobRunsOnTheCaller) {
  // The pool asks for 2 threads at the start, but its constructor stops at the first refusal and
  // is left with none.
  HilosFalsos hilos;
  hilos.fallan = true;
  Reserva reserva(hilos, 2, 4, std::chrono::seconds(10));
  EXPECT_EQ(reserva.hilos(), 0u);
  std::thread::id donde;
  // The job has finished when enviar returns, so `donde` can be read without waiting.
  reserva.enviar([&] { donde = std::this_thread::get_id(); });
  EXPECT_EQ(donde, std::this_thread::get_id());
  // With threads available again, the next job makes the pool try once more. It adds one thread
  // for the one job waiting and does not refill to the minimum of 2, hence the count of 1 below.
  // That thread does not leave when idle either, as the pool is not above its minimum.
  hilos.fallan = false;
  std::promise<std::thread::id> visto;
  reserva.enviar([&] { visto.set_value(std::this_thread::get_id()); });
  EXPECT_NE(visto.get_future().get(), std::this_thread::get_id());
  EXPECT_EQ(reserva.hilos(), 1u);
}

// An exception in a task's body must become a failed answer. If it were lost on the worker thread,
// llamar would wait forever.
TEST(Despachador, AThrowingBodyStillAnswersOnce) {
  Servicios s;
  Despachador d(s.contexto(), [&](Reemplazos& c) {
    // The return type is written out because a body that only throws would be deduced as void and
    // would not fit Cuerpo.
    c.registrar("cuenzo_leer_texto", [](const Json&, Contexto&) -> Respuesta { throw std::runtime_error("roto"); });
  });
  const auto r = llamar(d, "cuenzo_leer_texto", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "error interno en cuenzo_leer_texto: roto");
}

}  // namespace
}  // namespace cuenzo
