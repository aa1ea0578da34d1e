#pragma once
// The interface's two SQL commands: one read, and one atomic batch of statements.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "base.h"
#include "nucleo/json.h"

namespace cuenzo {

// The bounds of every read and batch of the interface. Far above what the program's own reads need
// on a book of 300,000 entries (its largest read, the journal of every year, is about 900,000 lines
// and 210 MB of answer; its slowest read takes seconds), they stop a statement that would hold the
// connection lock for ever or build an answer that exhausts the process's memory.
inline constexpr std::chrono::milliseconds kTiempoLimiteSql{60000};  // one read, or one whole batch
inline constexpr std::size_t kFilasLimite = 4000000;                // rows of one read's answer
inline constexpr std::size_t kBytesLimite = 512u << 20;             // one read's answer as JSON text
inline constexpr int kLargoLimiteValor = 64 << 20;                   // one text or BLOB value made by SQL

struct LimitesSql {
  std::chrono::milliseconds tiempo = kTiempoLimiteSql;
  std::size_t filas = kFilasLimite;
  std::size_t bytes = kBytesLimite;
};

// One read-only statement: the list of row objects (members in byte order of the column names, the
// later of two equal names winning; BLOBs and non-finite numbers as null), or an error text. Written
// as JSON text straight from the engine's values, byte for byte as the Json dump of that list (no
// ASCII escaping): the interface's reads answer with this text as it stands.
Resultado<std::string> consultar_texto(BaseAbierta& base, const std::string& sql, const Json& params,
                                       const LimitesSql& limites = {});
// The same list as a Json tree.
Resultado<Json> consultar_filas(BaseAbierta& base, const std::string& sql, const Json& params,
                                const LimitesSql& limites = {});

// A list of SentenciaIn ({"sql", "params"} or [sql] / [sql, params]) run in one transaction:
// one {"filas", "ultimoId"} per statement, or an error text ("sentencia N: ..." after a rollback).
// A statement that returns a row fails with "sentencia N: " and that row's first value when it is
// text, so that a guard statement can name a code.
// Past the time limit a read fails with its text and a batch with "sentencia N: " and it, after a
// rollback; the lock is released and the connection stays usable. A read whose answer would pass
// the row or size limit fails with a text naming the limit.
// A batch sent while a restore runs waits (at `base.puerta`, its time limit not yet running) until the
// restored books are in place and runs on them, failing with its own guards' codes where what it acts
// on is not in them; a read does not wait, and answers from the books open at the time.
Resultado<Json> ejecutar_lote(BaseAbierta& base, const Json& lote, const LimitesSql& limites = {});

}  // namespace cuenzo
